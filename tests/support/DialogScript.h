#pragma once

class ScriptedDialogs;

// Fails the current test when its dialog script did not fit what the program asked: an
// answer was never asked for, or a question came without one. The fixtures call it when they
// go, at the end of every test; a test that failed already is left as it is.
void verifyScriptUsedUp(const ScriptedDialogs& dialogs);
