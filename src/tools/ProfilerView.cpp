/*
 * Draws the profiler's collected figures as ImGui widgets, reading the history and the script list
 * afresh on each call and changing neither. The graph comes first, then a two-column table that
 * serves as its legend, then the script list. Graph and table take their colours from the same
 * lookup by span index, which is what ties a bar segment to its name.
 */
#include "tools/ProfilerView.h"

#include <imgui.h>

#include <algorithm>

#include "tools/Profiler.h"

namespace orv::ProfilerView {

namespace {

// One colour per span, in the order of profiler::Span; neighbours differ clearly.
ImU32 colourOf(int span) {
    // A span added to the enum without a colour here would get 0, which is fully transparent: its
    // bars and legend square would vanish without a build error.
    static const ImU32 colours[profiler::kSpanCount] = {
        IM_COL32(120, 120, 120, 255), IM_COL32(200, 200, 90, 255),  IM_COL32(90, 160, 220, 255),
        IM_COL32(60, 100, 200, 255),  IM_COL32(230, 140, 40, 255),  IM_COL32(240, 200, 60, 255),
        IM_COL32(150, 90, 200, 255),  IM_COL32(220, 80, 160, 255),  IM_COL32(120, 190, 120, 255),
        IM_COL32(60, 200, 90, 255),   IM_COL32(200, 60, 60, 255),   IM_COL32(250, 120, 120, 255),
        IM_COL32(180, 180, 250, 255), IM_COL32(100, 220, 220, 255), IM_COL32(220, 220, 220, 255),
        IM_COL32(160, 110, 70, 255)};
    return colours[span];
}

void stackedGraph(const std::deque<profiler::FrameSpans>& frames) {
    const float height = 120.0f;
    ImVec2 origin = ImGui::GetCursorScreenPos();
    float width = std::max(ImGui::GetContentRegionAvail().x, 50.0f);
    // Drawing through the draw list does not move the layout cursor, so this item reserves the
    // graph's area and the text after it lands below.
    ImGui::InvisibleButton("profile graph", ImVec2(width, height));
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(origin, ImVec2(origin.x + width, origin.y + height), IM_COL32(20, 20, 20, 255));
    // Leaves before the bar width is divided by the number of frames.
    if (frames.empty()) return;
    // The scale follows the slowest frame shown, so a spike does not hide in a clipped bar.
    float top = 1.0f;
    // Starting from 1 ms keeps the divisor above zero and stops near-idle frames from filling the
    // graph.
    for (const profiler::FrameSpans& f : frames) top = std::max(top, f.total);
    const float barWidth = width / static_cast<float>(frames.size());
    float x = origin.x;
    for (const profiler::FrameSpans& f : frames) {
        float y = origin.y + height;
        for (int s = 0; s < profiler::kSpanCount; ++s) {
            // With a top of 16 ms, a 4 ms span is 4 / 16 * 120 = 30 pixels high; y starts at the
            // bottom edge and moves up by each segment.
            float h = f.ms[s] / top * height;
            if (h <= 0.0f) continue;
            list->AddRectFilled(ImVec2(x, y - h), ImVec2(x + std::max(barWidth, 1.0f), y), colourOf(s));
            y -= h;
        }
        x += barWidth;
    }
    ImGui::Text("top of the graph: %.2f ms", static_cast<double>(top));
}

}  // namespace

void draw() {
    const std::deque<profiler::FrameSpans>& frames = profiler::history();
    ImGui::Text("Own time per subsystem, last %zu frames (oldest left)", frames.size());
    stackedGraph(frames);

    // The legend doubles as the table of the last second's average per frame.
    profiler::FrameSpans average;
    size_t counted = 0;
    // Walks back from the newest frame; with only 20 frames in the history, counted ends at 20 and
    // the averages divide by that.
    for (auto it = frames.rbegin(); it != frames.rend() && counted < 60; ++it, ++counted)
        for (int s = 0; s < profiler::kSpanCount; ++s) average.ms[s] += it->ms[s];
    if (ImGui::BeginTable("spans", 2, ImGuiTableFlags_SizingStretchProp)) {
        for (int s = 0; s < profiler::kSpanCount; ++s) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImVec2 p = ImGui::GetCursorScreenPos();
            float size = ImGui::GetTextLineHeight();
            ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + size, p.y + size), colourOf(s));
            ImGui::Dummy(ImVec2(size, size));
            ImGui::SameLine();
            ImGui::TextUnformatted(profiler::nameOf(static_cast<profiler::Span>(s)));
            ImGui::TableNextColumn();
            // The check avoids 0 / 0 while the history is empty.
            ImGui::Text("%.3f ms", counted ? static_cast<double>(average.ms[s] / static_cast<float>(counted)) : 0.0);
        }
        ImGui::EndTable();
    }

    const std::vector<profiler::ScriptTime>& scripts = profiler::slowestScripts();
    ImGui::Text("Slowest scripts over the last second:");
    if (scripts.empty()) ImGui::TextDisabled("(none yet)");
    for (size_t i = 0; i < scripts.size() && i < 8; ++i)
        ImGui::Text("%8.3f ms  %6d calls  %s", static_cast<double>(scripts[i].ms), scripts[i].calls, scripts[i].name.c_str());
}

}  // namespace orv::ProfilerView
