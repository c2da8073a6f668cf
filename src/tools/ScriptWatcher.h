#pragma once
// Live reload of component scripts (the --watch option): when a script file changes, its chunk
// runs again in the state of every component that uses it, keeping that state's globals.
namespace orv {

class LuaComponent;

namespace ScriptWatcher {

// Switches watching on; off by default, and then reloadChanged does nothing.
void enable();
bool enabled();
// Once per frame: reloads the scene (SceneWatcher), the assets (AssetWatcher) and the component
// scripts whose files changed since they were last seen.
void reloadChanged();
// Runs the component's script file again in its state. "start" is not called again. When the
// file does not load or its chunk fails, the error is printed and the functions the script had
// before are put back. Returns whether the chunk ran.
bool reload(LuaComponent& component);

}  // namespace ScriptWatcher
}  // namespace orv
