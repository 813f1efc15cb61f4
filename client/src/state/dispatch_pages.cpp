// Actions of the pages behind the strategy editor: backtest, symbols, executions, events,
// news, training and brokers. For now every action only raises the revision (in the caller).

#include "state/dispatch_groups.h"

namespace quarndesk::state::dispatch {

bool backtest(AppState&, BacktestAction) { return false; }
bool symbols(AppState&, SymbolsAction) { return false; }
bool executions(AppState&, ExecutionsAction) { return false; }
bool events(AppState&, EventsAction) { return false; }
bool news(AppState&, NewsAction) { return false; }
bool training(AppState&, TrainingAction) { return false; }
bool brokers(AppState&, BrokersAction) { return false; }

}  // namespace quarndesk::state::dispatch
