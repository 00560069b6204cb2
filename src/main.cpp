#include "app/startup.h"

int main(int argc, char** argv) { return tarnwick::run_program(argc, argv); }
