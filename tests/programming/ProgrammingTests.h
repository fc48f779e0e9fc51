#pragma once

#include "SiteFixture.h"

// The test classes of the programming windows, run one after the other by main().
int runTestProgrammingWindow(int argc, char** argv);
int runTestPortSettings(int argc, char** argv);
int runTestEndToEnd(int argc, char** argv);
int runTestAdapterChoice(int argc, char** argv);
int runTestRoundWindow(int argc, char** argv);
