#!/usr/bin/env python3
"""Velkora companion service: `run_server.py --port N` serves HTTP and WebSocket on 127.0.0.1:N."""
import os
import sys
from importlib.util import find_spec

SYSTEM_PYTHON = "/usr/bin/python3"
sys.dont_write_bytecode = True  # an installed service must not write beside itself

# "python3" on the search path may lack Debian's aiohttp; exec (same pid, so the core can still kill us) the system one.
if find_spec("aiohttp") is None and sys.executable != SYSTEM_PYTHON and os.path.exists(SYSTEM_PYTHON):
    os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, os.path.abspath(__file__), *sys.argv[1:]])

from velkora_service.launch import main  # noqa: E402  (must follow the interpreter check)

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:], service_dir=os.path.dirname(os.path.abspath(__file__))))
