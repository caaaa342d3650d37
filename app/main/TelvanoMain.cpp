/*
 * Passes the process arguments to RunTelvano and returns its exit code.
 */
#include "app/ProgramBlock.h"

int main(int argc, char** argv) { return RunTelvano(argc, argv); }
