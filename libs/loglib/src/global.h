#pragma once
// The process-wide log sender, installed at most once and never destroyed (threads may still
// log while the process exits).

#include "loglib/channel.h"

namespace loglib::detail {

// nullptr until init installed a writer.
const LogSender* installed_sender();
// False when a sender is already installed.
bool install_sender(LogSender sender);

}  // namespace loglib::detail
