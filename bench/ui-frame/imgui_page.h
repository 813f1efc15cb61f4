#pragma once
// The benchmark page as a Dear ImGui window (the peer): one full-screen window with the header
// bar, a side child window, the orders table (a scrolling table with a frozen header row) and a
// child window of wrapped paragraphs and tag buttons flowed into lines. No rendering backend:
// a frame is NewFrame ... Render, which builds the draw lists a GPU backend would upload.

#include <imgui.h>

#include "page.h"

namespace bench_page {

class ImGuiPage {
 public:
  // Cell size of our side in pixels at zoom 1, so both pages have the same proportions.
  static constexpr float kCellW = 8.0f;
  static constexpr float kCellH = 16.0f;

  ImGuiPage(float width_px, float height_px) {
    IMGUI_CHECKVERSION();
    ctx_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(width_px, height_px);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // the atlas must exist before a frame
  }
  ~ImGuiPage() { ImGui::DestroyContext(ctx_); }
  ImGuiPage(const ImGuiPage&) = delete;
  ImGuiPage& operator=(const ImGuiPage&) = delete;

  // One frame; returns the number of draw commands produced.
  int frame() {
    const Data& d = data();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("quarndesk");
    for (const char* tab : kTabs) {
      ImGui::SameLine();
      ImGui::Button(tab);
    }
    ImGui::SameLine();
    ImGui::Checkbox("dark", &dark_);

    ImGui::BeginChild("side", ImVec2(28 * kCellW, 0), true);
    for (int i = 0; i < kWatch; ++i) {
      ImGui::PushID(i);
      ImGui::TextUnformatted(d.watch[static_cast<std::size_t>(i)].c_str());
      ImGui::SameLine(20 * kCellW);
      ImGui::Button("open");
      ImGui::PopID();
    }
    ImGui::EndChild();

    ImGui::SameLine();
    const float prose_w = 50 * kCellW;
    ImGui::BeginChild("orders-pane", ImVec2(ImGui::GetContentRegionAvail().x - prose_w - kCellW, 0));
    if (ImGui::BeginTable("orders", kColumns, ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit)) {
      ImGui::TableSetupScrollFreeze(0, 1);
      for (int c = 0; c < kColumns; ++c) {
        if (kWidths[c] > 0) {
          ImGui::TableSetupColumn(kHeads[c], ImGuiTableColumnFlags_WidthFixed, kWidths[c] * kCellW);
        } else {
          ImGui::TableSetupColumn(kHeads[c], ImGuiTableColumnFlags_WidthStretch, 1.0f);
        }
      }
      ImGui::TableHeadersRow();
      for (const auto& row : d.rows) {
        ImGui::TableNextRow();
        for (int c = 0; c < kColumns; ++c) {
          ImGui::TableSetColumnIndex(c);
          ImGui::TextUnformatted(row[static_cast<std::size_t>(c)].c_str());
        }
      }
      ImGui::EndTable();
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("prose", ImVec2(prose_w, 0), true);
    for (int i = 0; i < kParagraphs; ++i) {
      ImGui::PushTextWrapPos(0.0f);
      ImGui::TextUnformatted(kParagraph);
      ImGui::PopTextWrapPos();
    }
    // Tag chips flowed into lines, the way a wrap container places them.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    for (int i = 0; i < kTags; ++i) {
      const char* label = d.tags[static_cast<std::size_t>(i)].c_str();
      ImGui::Button(label);
      const float last = ImGui::GetItemRectMax().x;
      if (i + 1 < kTags) {
        const float next_w = ImGui::CalcTextSize(d.tags[static_cast<std::size_t>(i) + 1].c_str()).x +
                             style.FramePadding.x * 2;
        if (last + style.ItemSpacing.x + next_w < right) ImGui::SameLine();
      }
    }
    ImGui::EndChild();
    ImGui::End();
    ImGui::Render();
    const ImDrawData* dd = ImGui::GetDrawData();
    int commands = 0;
    for (int i = 0; i < dd->CmdListsCount; ++i) commands += dd->CmdLists[i]->CmdBuffer.Size;
    return commands;
  }

  // Vertices of the last frame's draw lists.
  int vertices() const { return ImGui::GetDrawData()->TotalVtxCount; }

 private:
  ImGuiContext* ctx_ = nullptr;
  bool dark_ = true;
};

}  // namespace bench_page
