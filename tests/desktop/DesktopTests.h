#pragma once

// The test classes of the desktop module, run one after the other by main().
int runTestInstall(int argc, char** argv);
int runTestSimulate(int argc, char** argv);
