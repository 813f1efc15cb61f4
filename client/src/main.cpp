// The quarndesk program: everything lives in quarndesk_core; the process ends through exit_now
// because detached request workers may still be running.

#include "api/workers.h"
#include "entry/entry.h"

int main(int argc, char** argv) { quarndesk::api::exit_now(quarndesk::main(argc, argv)); }
