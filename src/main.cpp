/*
 * Ends the process with the result of running the program on argv.
 */
#include "app/startup.h"

int main(int argc, char** argv) { tarnwick::end_process(tarnwick::run_program(argc, argv)); }
