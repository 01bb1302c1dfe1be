/*
 * Program entry point that hands argc and argv to run and returns its exit code.
 */
#include "platform/linux/app.h"

int main(int argc, char** argv) { return velmaro::linux_host::run(argc, argv); }
