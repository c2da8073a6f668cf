#pragma once
// Live reload of the assets a running game uses (--watch): shader files (with the files they
// include), textures, meshes (and the mesh colliders built from them) and the sound files of
// positional sounds. A changed file is loaded again and its contents take the place of the old
// ones in the object every user already holds; a load that fails keeps the old resource and says
// why. One console line per reload: "Reloaded shader: NAME", "Reloaded texture: NAME",
// "Reloaded mesh: NAME", "Reloaded sound: NAME".
namespace orv::AssetWatcher {

// Once per frame while watching: reloads what changed since it was last seen.
void reloadChanged();

}  // namespace orv::AssetWatcher
