#pragma once

#include "SiteFixture.h"

// The test classes of torvane-tool, run one after the other by main().
int runTestTool(int argc, char** argv);
int runTestProgramTool(int argc, char** argv);
