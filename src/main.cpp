/*
 * Hands the arguments to velkora::run, whose result becomes the exit status.
 */
#include "app.h"

int main(int argc, char** argv) { return velkora::run(argc, argv); }
