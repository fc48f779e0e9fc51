#pragma once

#include "SimProcess.h"
#include "SiteFixture.h"
#include "TestSupport.h"

// The test classes of torvane-tool, run one after the other by main().
int runTestTool(int argc, char** argv);
int runTestProgramTool(int argc, char** argv);
int runTestBackupTool(int argc, char** argv);
int runTestToolUsage(int argc, char** argv);

// torvane-sim on a pseudo-terminal, as the tests of the program commands use it.
using Simulator = testsupport::SimProcess;
