#pragma once

// Each test file runs its own test classes and returns the number of failed ones.
int RunStartScreenTests(int argc, char** argv);
int RunGroupSelectionScreenTests(int argc, char** argv);
int RunTestScreenTests(int argc, char** argv);
int RunQuestionViewTests(int argc, char** argv);
int RunRoadTests(int argc, char** argv);
int RunAppTests(int argc, char** argv);
int RunControlPlacesTests(int argc, char** argv);
int RunBankScreenTests(int argc, char** argv);
int RunImportAndHelpTests(int argc, char** argv);
int RunAccessibilityTests(int argc, char** argv);
int RunMarkingScreenTests(int argc, char** argv);
int RunRememberedChoicesTests(int argc, char** argv);
