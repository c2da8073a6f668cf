#pragma once
// The inspector's "Frame profile" section: the last frames' time split by subsystem as a stacked
// graph, the figures of the newest frames, and the scripts that took the most time.
namespace orv::ProfilerView {

// Submits the section's widgets; call inside the inspector's window.
void draw();

}  // namespace orv::ProfilerView
