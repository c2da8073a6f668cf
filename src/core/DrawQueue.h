#pragma once
// The mesh draws of one camera pass. Mesh components queue their draw during the render
// traversal, with their mesh and model matrix as they are at that moment; after it the pass
// issues them: meshes wholly outside the view are skipped (their triangles still count), opaque
// meshes are drawn in the order they were queued, translucent ones after them in the order they
// were queued, and each draw is told which lights can reach its mesh. A draw is issued with the
// lights of its moment too: lights made, switched on or off or destroyed later in the pass (by a
// later script's "onrender") light only the draws queued after the change.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>

namespace orv {

class CameraComponent;
class MeshComponent;

namespace drawqueue {

// Starts collecting draws for a pass, with the lights block the pass has just uploaded; until
// then (and after flush) queue() refuses.
void begin();
// Takes the component's draw, as it stands now, for the current pass; false when no pass is
// collecting (the caller then draws at once).
bool queue(MeshComponent* component);
// Issues the collected draws with the camera's matrices and ends the collection. Draws whose
// component was removed meanwhile are issued too (a removed component is freed only in the
// deletion phase after the pass). Afterwards lightBlockData holds the records of the lights
// active at the end of the pass.
void flush(CameraComponent* camera);

// Whether an axis-aligned box (eight corners, as meshes keep them) lies wholly outside one of
// the clip planes of the matrix (projection x view x model).
bool outsideView(const glm::mat4& mvp, const std::array<glm::vec3, 8>& corners);
// The records of the lights block (of the first lightsInBlock()) whose radius does not reach the
// world-space box [lo, hi], one bit per record.
uint32_t lightsNotReaching(const glm::vec3& lo, const glm::vec3& hi);

}  // namespace drawqueue
}  // namespace orv
