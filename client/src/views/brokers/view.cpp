/*
 * Builds the brokers page: one card each for kite and shoonya, side by side or stacked when the
 * page is narrow. For each broker, view gathers the connection look, the login url slot, the copy
 * action and the accounts list's scroll state into a BrokerCard, and the same functions then draw
 * both cards. The accounts of both come from one shared slot, from which each card picks the
 * entries that bear its name. A slot without a value shows its error or a loading text in its own
 * block, so one failed request does not hide the rest.
 */
#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "ui_components/list_window.h"
#include "views/brokers/brokers.h"
#include "views/frame.h"
#include "views/page_states.h"
#include "views/pages.h"

namespace quarndesk::views::brokers {

namespace el = ui::element;

// The result refers to the accounts inside `list` and copies none, so the list must outlive it and
// stay unchanged meanwhile. It is empty when no entry has the name.
std::vector<std::reference_wrapper<const api::BrokerAccount>> accounts_of(const std::vector<api::BrokerAccounts>& list,
                                                                         std::string_view broker) {
  std::vector<std::reference_wrapper<const api::BrokerAccount>> out;
  for (const api::BrokerAccounts& entry : list) {
    if (entry.broker != broker) continue;
    for (const api::BrokerAccount& account : entry.accounts) out.emplace_back(account);
  }
  return out;
}

namespace {

constexpr std::string_view kCopyIcon =
    "M20 9h-9a2 2 0 00-2 2v9a2 2 0 002 2h9a2 2 0 002-2v-9a2 2 0 00-2-2zM5 15H4a2 2 0 01-2-2V4a2 2 0 012-2h9a2 2 0 "
    "012 2v1";

// How a broker's connection reads: its text, pictogram, pictogram colour and badge tone.
struct ConnectionLook {
  std::string_view text;
  std::string_view icon;
  gfx::Rgba colour;
  BadgeTone tone;
};

// The order of the tests matters: a failed request is handled first, so that a missing value
// afterwards can only mean the answer is not here yet. A failure reads "unknown" and not
// "disconnected", because a status that could not be fetched says nothing about the connection. It
// is a template because it takes each broker's own status type; all it needs from one is
// `connected`.
template <class Status>
ConnectionLook connection_look(const Theme& theme, const state::Loadable<Status>& status) {
  if (status.is_failed()) {
    return {"unknown",
            "M10.29 3.86L1.82 18a2 2 0 001.71 3h16.94a2 2 0 001.71-3L13.71 3.86a2 2 0 00-3.42 0zM12 9v4M12 17h.01",
            theme.amber, BadgeTone::Warning};
  }
  const Status* s = status.value();
  if (!s) return {"checking...", kInfoIcon, theme.accent, BadgeTone::Accent};
  if (s->connected) {
    return {"connected", "M22 11.08V12a10 10 0 11-5.93-9.14M22 4L12 14.01l-3-3", theme.success, BadgeTone::Success};
  }
  return {"disconnected", "M12 2A10 10 0 1012 22 10 10 0 0012 2zM15 9l-6 6M9 9l6 6", theme.error, BadgeTone::Error};
}

// One broker's card as the page draws it.
struct BrokerCard {
  // Serves as the title, as the name the account entries are matched against and as part of the
  // copy button's id. Changing it for the sake of the title would also change which accounts are
  // found.
  std::string_view name;
  ConnectionLook look;
  // A reference into the application state, like accounts_in_view below, so a card description is
  // only good while that state is.
  const state::Loadable<std::string>& login_url;
  Action copy;
  state::ListId accounts_list;  // its accounts list, which builds only the rows in view
  std::string_view accounts_probe;
  // Must belong to the same list as accounts_list: this picks the rows to build, while that id
  // goes out with the scroll action.
  const state::ListInView& accounts_in_view;
};

El muted(Arena& arena, const Theme& theme, std::string_view text) {
  return el::text<Action>(arena, text).fg(theme.text_muted);
}

// What stands in a block whose slot is not loaded: "loading..." while its request is under
// way, the request's error once it failed.
template <class T>
El slot_line(Arena& arena, const Theme& theme, const state::Loadable<T>& slot) {
  // The error wraps, so a long one can be read in full. Call this only after finding that the slot
  // has no value, since a loaded slot would read as loading too.
  if (const std::string* error = slot.error()) return el::text_wrapped<Action>(arena, *error).fg(theme.error);
  return muted(arena, theme, kLoadingText);
}

El login_url_block(Arena& arena, const Theme& theme, const BrokerCard& b) {
  const std::string* url = b.login_url.value();
  if (!url) return label(arena, theme, "login url", slot_line(arena, theme, b.login_url));
  // The url takes the width the button leaves, and the button exists only beside a url. Its id
  // joins the broker's name to "copy-url", which keeps the buttons of the two cards apart.
  return label(arena, theme, "login url",
               el::row<Action>(arena)
                   .gap(1)
                   .cross_align(CrossAlign::Centre)
                   .child(muted(arena, theme, *url).width(SizeSpec::flex(1)))
                   .child(icon_button(arena, theme, IdKey(b.name, "copy-url"), kCopyIcon, b.copy, 1.0f)));
}

// The accounts of every entry named `broker`, read in place: the accounts_of order, without
// gathering every account of a long list each frame to show the few in view.
struct AccountParts {
  // Views of the entries' own account vectors: the list passed to the constructor must stay alive
  // and unchanged while this object is used.
  std::vector<std::span<const api::BrokerAccount>> parts;
  std::vector<std::size_t> ends;  // accounts up to and including each part

  AccountParts(const std::vector<api::BrokerAccounts>& list, std::string_view broker) {
    for (const api::BrokerAccounts& entry : list) {
      if (entry.broker != broker || entry.accounts.empty()) continue;
      parts.emplace_back(entry.accounts);
      // size() still gives the total before this part here, so parts of 3 and 2 accounts leave
      // ends as {3, 5}. Skipping empty entries above keeps these totals strictly rising.
      ends.push_back(size() + entry.accounts.size());
    }
  }
  std::size_t size() const { return ends.empty() ? 0 : ends.back(); }
  // i < size().
  const api::BrokerAccount& operator[](std::size_t i) const {
    // Finds the first part whose end lies beyond i. With ends {3, 5}, i = 2 falls in part 0 at
    // place 2, and i = 3 in part 1 at place 3 - 3 = 0. An i equal to an end already belongs to the
    // next part, hence upper_bound and not lower_bound. An i of size() or more would index past
    // the parts.
    const auto part = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), i) - ends.begin());
    return parts[part][i - (part == 0 ? 0 : ends[part - 1])];
  }
};

El accounts_block(Arena& arena, const Theme& theme, const BrokerCard& b,
                  const state::Loadable<std::vector<api::BrokerAccounts>>& accounts) {
  const std::vector<api::BrokerAccounts>* list = accounts.value();
  if (!list) return label(arena, theme, "accounts", slot_line(arena, theme, accounts));
  const AccountParts mine(*list, b.name);
  // A loaded list without accounts for this broker gets a text of its own, so it is not mistaken
  // for one still loading.
  if (mine.size() == 0) return label(arena, theme, "accounts", muted(arena, theme, "none configured"));
  // Copied out so that the scroll callback holds the id itself and no reference to `b`. The row
  // callback does refer to the local `mine`, so it must not be called after this function returns.
  const state::ListId id = b.accounts_list;
  El rows = ui_components::list::windowed_column<Action>(
      arena, {b.accounts_probe, 1.0f, 0.3f}, mine.size(), b.accounts_in_view,
      [&](std::size_t i) {
        const api::BrokerAccount& a = mine[i];
        El row = el::row<Action>(arena).gap(1).child(el::text<Action>(arena, a.username));
        if (a.is_default) row = std::move(row).child(muted(arena, theme, "default"));
        return row;
      },
      [id](ui::element::ScrollMetrics m) -> Action { return Action::Global::ListScrolled{id, m}; });
  return label(arena, theme, "accounts", std::move(rows));
}

El broker_card(Arena& arena, const Theme& theme, const BrokerCard& b,
               const state::Loadable<std::vector<api::BrokerAccounts>>& accounts) {
  El title = el::row<Action>(arena)
                 .gap(1)
                 .cross_align(CrossAlign::Centre)
                 .child(el::icon<Action>(arena, b.look.icon, 1.6f).fg(b.look.colour))
                 .child(el::text<Action>(arena, b.name).bold())
                 .child(status_badge(arena, theme, b.look.text, b.look.tone))
                 .child(flex_spacer(arena));
  // Equal flex widths give the two cards the same share of the row when they stand side by side.
  return el::column<Action>(arena)
      .width(SizeSpec::flex(1))
      .padding(Padding{1, 2, 1, 2})
      .gap(1)
      .bg(theme.card)
      .radius(theme.control_radius)
      .child(std::move(title))
      .child(login_url_block(arena, theme, b))
      .child(accounts_block(arena, theme, b, accounts));
}

}  // namespace

El view(Arena& arena, const state::AppState& s, const Theme& theme, bool narrow) {
  const state::BrokersState& b = s.brokers;
  // The values are matched to the fields of BrokerCard by position, so a field added or moved
  // there must be added or moved in both descriptions here.
  const BrokerCard kite{"kite",
                        connection_look(theme, b.kite_status),
                        b.kite_login_url,
                        Action::Brokers::CopyKiteLoginUrl{},
                        state::ListId::KiteAccounts,
                        "kite-accounts",
                        b.kite_accounts_in_view};
  const BrokerCard shoonya{"shoonya",
                           connection_look(theme, b.shoonya_status),
                           b.shoonya_login_url,
                           Action::Brokers::CopyShoonyaLoginUrl{},
                           state::ListId::ShoonyaAccounts,
                           "shoonya-accounts",
                           b.shoonya_accounts_in_view};
  // Only the container depends on the width; the cards and their order are the same in both
  // layouts.
  El cards = narrow ? el::column<Action>(arena) : el::row<Action>(arena);
  cards = std::move(cards)
              .gap(1)
              .child(broker_card(arena, theme, kite, b.accounts))
              .child(broker_card(arena, theme, shoonya, b.accounts));
  El page = el::column<Action>(arena)
                .gap(1)
                .child(text_field_row(arena, theme, "brokers", refresh_button(arena, theme, Action::Brokers::Refresh{})))
                .child(std::move(cards));
  return page_scroll(arena, std::move(page));
}

}  // namespace quarndesk::views::brokers
