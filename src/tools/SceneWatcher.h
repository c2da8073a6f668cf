#pragma once
// Live reload of the scene script and word about the settings (--watch): a change to
// "lua/scene.lua" rebuilds the scene while the game runs: the objects go as by
// gameObject.deleteAll (objects kept on soft destruction stay), the scene script starts again and
// its "init" runs, then "Reloaded scene: scene.lua". A scene file that does not load leaves the
// scene as it is, with the load error. A change to "lua/settings.lua" is only reported: the
// settings are read once, at start.
namespace orv::SceneWatcher {

// Takes the scene file's stamp as the scene script is loaded (before it is read), so that a save
// landing before the first look is a change, not the version in use. A known file is left alone.
void noteLoading();
// Once per frame while watching, after the registration phase.
void reloadChanged();

}  // namespace orv::SceneWatcher
