"""How the service ends when it cannot start; the core tells the user about 3 (port taken) by itself."""
EXIT_FAILURE = 1
EXIT_BAD_ARGUMENTS = 2
EXIT_PORT_IN_USE = 3
