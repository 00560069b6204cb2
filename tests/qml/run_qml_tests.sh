#!/bin/sh
exec "$1" -input "$2"
