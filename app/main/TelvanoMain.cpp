#include "app/start/ProgramBlock.h"

int main(int argc, char** argv) { return RunTelvano(argc, argv); }
