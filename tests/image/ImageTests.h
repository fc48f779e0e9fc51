#pragma once

#include "SiteFixture.h"

// The test classes of the image module, run one after the other by main().
int runTestImageBuilder(int argc, char** argv);
int runTestImageDecode(int argc, char** argv);
