"""Where the scenarios find the programs under test: the build's paths from CTest, else the
default build beside the sources."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

# vexa, as an absolute path, so that a scenario may run it from any directory.
VEXA = os.path.abspath(os.environ.get("VEXA_BIN", os.path.join(HERE, "../../build/vexa")))
