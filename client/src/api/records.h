#pragma once
// All the server's typed records in one include, plus the list envelopes.
//   json::from_text<T>(body) reads a whole reply; errors carry " at line L column C".

#include "api/records_broker.h"
#include "api/records_list.h"
#include "api/records_listed.h"
#include "api/records_market.h"
#include "api/records_schema.h"
#include "api/records_shown.h"
#include "api/records_strategy.h"
#include "api/records_training.h"
#include "json/envelopes.h"
