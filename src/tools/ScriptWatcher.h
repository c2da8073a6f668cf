#pragma once
// Live reload of component scripts (the --watch option): when a script file changes, its chunk
// runs again in the state of every component that uses it, keeping that state's globals.
#include <string>

namespace orv::ScriptWatcher {

// Switches watching on; off by default, and then reloadChanged does nothing.
void enable();
bool enabled();
// Takes the stamp of a component script (relative to "lua/components/") as it is loaded, before
// its file is read: a save that lands between a component's creation and the next look is then
// a change to reload, not the version taken to be in use. A script already known keeps its stamp.
void noteLoading(const std::string& scriptName);
// Once per frame: reloads the scene (SceneWatcher), the assets (AssetWatcher) and the component
// scripts whose files changed since they were loaded or last reloaded. A changed script runs
// again in the state of every component that uses it ("start" is not called again), and then
// "Reloaded script: NAME". When its file does not load, or its chunk fails in one of them, none
// takes the new version: the functions each had before are put back, and the failure is said once
// ("Could not reload script NAME, the running version stays:" and the error).
void reloadChanged();

}  // namespace orv::ScriptWatcher
