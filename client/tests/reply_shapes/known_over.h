#pragma once
// Cases of the reply_shapes test that are over a bound for a cost of their page that is known
// and not mended yet. Each entry names the bounds the case exceeds; it is held to the others,
// and fails once it is within a bound it names, so the list only shrinks.
//
// The figures after each entry are what it measured under AddressSanitizer with a 1 MB reply:
// MB allocated by the applying frame / by a rebuild / MB held at most above the base. The
// bounds: 0.79 MB a frame, 4 MB held.

#include <string_view>
#include <vector>

namespace quarndesk::reply_shapes {

// The bounds a case is held to.
constexpr unsigned kApplying = 1;  // the applying frame allocates at most a frame's bound
constexpr unsigned kRebuild = 2;   // each rebuild allocates at most a frame's bound
constexpr unsigned kHeld = 4;      // held under 4 times the reply
// Held lands on 4 times the reply, either side from run to run: held is not checked for it.
constexpr unsigned kHeldOnBound = 8;

struct KnownOver {
  std::string_view name;  // ShapeCase::name()
  unsigned bounds;        // the bounds it exceeds
};

// clang-format off
inline const std::vector<KnownOver>& known_over() {
  static const std::vector<KnownOver> kKnown = {
    // price chart bars: the chart combines them to its room, but the applying frame and each
    // rebuild still make the bars of every sample once (the frame bound is for 64 KiB of text)
    {"DailySamples/data[]/many-records", kApplying|kRebuild},  // 2.12 / 1.74 / 2.97
    // the trading symbols are windowed; the names are held as strings of their own
    {"TradingSymbols/(body)[]/many-records", kHeld},  // 0.15 / 0.21 / 4.15
    // many records: each row read and held as a typed record, or laid out on applying
    {"ActiveStrategies/data[]/many-records", kApplying},  // 3.62 / 0.42 / 2.80
    {"Brokers/[0].accounts[]/many-records", kApplying},  // 0.81 / 0.23 / 1.98
    {"ConfigVariants/(body)[]/many-records", kHeld},  // 0.08 / 0.21 / 7.58
    {"Events/data[]/many-records", kHeld},  // 0.48 / 0.44 / 7.03
    {"Executions/data[0].trading_symbols[]/many-records", kHeld},  // 0.09 / 0.24 / 4.15
    {"MinuteSamples/data[]/many-records", kApplying|kRebuild},  // 1.92 / 1.71 / 2.31
    {"News/data[]/many-records", kApplying|kHeld},  // 4.21 / 0.23 / 4.52
    {"StrategyNames/(body)[]/many-records", kHeld},  // 0.07 / 0.21 / 4.15
    {"StrategySchema/enum[]/many-records", kHeld},  // 0.07 / 0.21 / 7.29
    {"StrategySchema/properties.mode.enum[]/many-records", kHeld},  // 0.07 / 0.21 / 7.29
    {"StrategySchema/required[]/many-records", kHeld},  // 0.07 / 0.21 / 7.29
    {"TrainingJobs/(body)[]/many-records", kHeld},  // 0.44 / 0.45 / 6.71
    // the form copies a property value into its field (and prints a JSON one whole) when applied
    {"StrategyConfig (form)/custom_config.label/cjk", kApplying},  // 1.15 / 0.34 / 2.00
    {"StrategyConfig (form)/custom_config.label/combining", kApplying},  // 1.14 / 0.31 / 2.00
    {"StrategyConfig (form)/custom_config.label/deep-arrays", kApplying},  // 5.09 / 0.27 / 3.95
    {"StrategyConfig (form)/custom_config.label/deep-copies", kApplying},  // 5.12 / 0.28 / 3.96
    {"StrategyConfig (form)/custom_config.label/deep-objects", kApplying|kHeld},  // 8.27 / 0.27 / 5.53
    {"StrategyConfig (form)/custom_config.label/emoji", kApplying},  // 1.17 / 0.37 / 2.00
    {"StrategyConfig (form)/custom_config.label/long-keys", kApplying},  // 3.23 / 0.28 / 2.58
    {"StrategyConfig (form)/custom_config.label/many-members", kApplying|kHeld},  // 8.22 / 0.27 / 5.52
    {"StrategyConfig (form)/custom_config.label/newlines", kApplying|kHeld},  // 6.60 / 0.27 / 4.55
    {"StrategyConfig (form)/custom_config.label/rtl", kApplying},  // 1.14 / 0.30 / 2.00
    {"StrategyConfig (form)/custom_config.label/run", kApplying},  // 1.12 / 0.28 / 2.00
    {"StrategyConfig (form)/custom_config.label/short-lines", kApplying},  // 3.86 / 0.27 / 2.00
    {"StrategyConfig (form)/custom_config.label/small-values", kApplying},  // 5.11 / 0.28 / 3.95
    {"StrategyConfig (form)/custom_config.label/tabs", kApplying},  // 2.73 / 0.28 / 2.00
    {"StrategyConfig (form)/custom_config.mode/cjk", kApplying},  // 1.15 / 0.34 / 2.00
    {"StrategyConfig (form)/custom_config.mode/combining", kApplying},  // 1.13 / 0.31 / 2.00
    {"StrategyConfig (form)/custom_config.mode/deep-arrays", kApplying},  // 5.14 / 0.28 / 3.95
    {"StrategyConfig (form)/custom_config.mode/deep-copies", kApplying},  // 5.15 / 0.27 / 3.96
    {"StrategyConfig (form)/custom_config.mode/deep-objects", kApplying|kHeld},  // 8.29 / 0.28 / 5.54
    {"StrategyConfig (form)/custom_config.mode/emoji", kApplying},  // 1.16 / 0.36 / 2.00
    {"StrategyConfig (form)/custom_config.mode/long-keys", kApplying},  // 3.22 / 0.28 / 2.58
    {"StrategyConfig (form)/custom_config.mode/many-members", kApplying|kHeld},  // 8.26 / 0.27 / 5.52
    {"StrategyConfig (form)/custom_config.mode/newlines", kApplying|kHeld},  // 6.58 / 0.27 / 4.55
    {"StrategyConfig (form)/custom_config.mode/rtl", kApplying},  // 1.14 / 0.30 / 2.00
    {"StrategyConfig (form)/custom_config.mode/run", kApplying},  // 1.12 / 0.28 / 2.00
    {"StrategyConfig (form)/custom_config.mode/short-lines", kApplying},  // 3.87 / 0.28 / 2.00
    {"StrategyConfig (form)/custom_config.mode/small-values", kApplying},  // 5.12 / 0.28 / 3.95
    {"StrategyConfig (form)/custom_config.mode/tabs", kApplying},  // 2.73 / 0.27 / 2.00
    {"StrategyConfig (form)/custom_config.window/cjk", kApplying},  // 1.15 / 0.34 / 2.00
    {"StrategyConfig (form)/custom_config.window/combining", kApplying},  // 1.14 / 0.31 / 2.00
    {"StrategyConfig (form)/custom_config.window/deep-arrays", kApplying},  // 5.10 / 0.27 / 3.96
    {"StrategyConfig (form)/custom_config.window/deep-copies", kApplying},  // 5.14 / 0.28 / 3.96
    {"StrategyConfig (form)/custom_config.window/deep-objects", kApplying|kHeld},  // 8.31 / 0.27 / 5.54
    {"StrategyConfig (form)/custom_config.window/emoji", kApplying},  // 1.16 / 0.36 / 2.00
    {"StrategyConfig (form)/custom_config.window/long-keys", kApplying},  // 3.23 / 0.27 / 2.58
    {"StrategyConfig (form)/custom_config.window/many-members", kApplying|kHeld},  // 8.24 / 0.27 / 5.52
    {"StrategyConfig (form)/custom_config.window/newlines", kApplying|kHeld},  // 6.61 / 0.28 / 4.55
    {"StrategyConfig (form)/custom_config.window/rtl", kApplying},  // 1.14 / 0.30 / 2.00
    {"StrategyConfig (form)/custom_config.window/run", kApplying},  // 1.11 / 0.27 / 2.00
    {"StrategyConfig (form)/custom_config.window/short-lines", kApplying},  // 3.87 / 0.28 / 2.00
    {"StrategyConfig (form)/custom_config.window/small-values", kApplying},  // 5.11 / 0.27 / 3.95
    {"StrategyConfig (form)/custom_config.window/tabs", kApplying},  // 2.73 / 0.28 / 2.00
    // a free JSON value still read into a tree of values (json::Value): 20-42x the reply
    {"BacktestFrame/config/deep-arrays", kHeld},  // 0.09 / 0.22 / 40.89
    {"BacktestFrame/config/deep-copies", kHeld},  // 0.10 / 0.22 / 20.08
    {"BacktestFrame/config/deep-objects", kHeld},  // 0.09 / 0.22 / 22.63
    {"BacktestFrame/config/many-members", kHeld},  // 0.10 / 0.22 / 22.64
    {"BacktestFrame/config/small-values", kHeld},  // 0.09 / 0.22 / 40.81
    {"ConfigVariants/[0]/deep-arrays", kHeld},  // 0.08 / 0.21 / 41.89
    {"ConfigVariants/[0]/deep-copies", kHeld},  // 0.08 / 0.21 / 21.08
    {"ConfigVariants/[0]/deep-objects", kHeld},  // 0.07 / 0.21 / 23.63
    {"ConfigVariants/[0]/many-members", kHeld},  // 0.07 / 0.21 / 23.64
    {"ConfigVariants/[0]/small-values", kHeld},  // 0.08 / 0.21 / 41.89
    {"ConfigVariants (init)/(body)/deep-arrays", kHeld},  // 0.08 / 0.21 / 41.89
    {"ConfigVariants (init)/(body)/deep-copies", kHeld},  // 0.08 / 0.21 / 20.92
    {"ConfigVariants (init)/(body)/deep-objects", kHeld},  // 0.07 / 0.21 / 23.63
    {"ConfigVariants (init)/(body)/many-members", kHeld},  // 0.07 / 0.21 / 23.64
    {"ConfigVariants (init)/(body)/small-values", kHeld},  // 0.07 / 0.21 / 41.89
    {"DatasetCreated/(body)/deep-arrays", kHeld},  // 0.09 / 0.23 / 41.80
    {"DatasetCreated/(body)/deep-copies", kHeld},  // 0.09 / 0.23 / 21.08
    {"DatasetCreated/(body)/deep-objects", kHeld},  // 0.09 / 0.23 / 23.63
    {"DatasetCreated/(body)/many-members", kHeld},  // 0.09 / 0.23 / 23.64
    {"DatasetCreated/(body)/small-values", kHeld},  // 0.09 / 0.23 / 41.89
    {"ExecutionDetailLoaded/orders/deep-objects", kHeld},  // 0.35 / 0.20 / 4.84
    {"JobCreated/(body)/deep-arrays", kHeld},  // 0.09 / 0.23 / 41.89
    {"JobCreated/(body)/deep-copies", kHeld},  // 0.09 / 0.23 / 21.08
    {"JobCreated/(body)/deep-objects", kHeld},  // 0.09 / 0.23 / 23.63
    {"JobCreated/(body)/many-members", kHeld},  // 0.09 / 0.23 / 23.64
    {"JobCreated/(body)/small-values", kHeld},  // 0.09 / 0.23 / 41.89
    // reading alone holds 4x the reply (4.00 MB), landing either side of the bound from run to run:
    // the body and, by the look of it, the read string growing by doubling (its old and new
    // blocks at once). Held is not checked for these (kHeldOnBound); their other bounds are.
    {"Events/data[0]/run", kApplying|kHeldOnBound},  // 1.21 / 0.24 / 4.00
    {"Events/data[0]/cjk", kHeldOnBound},  // 0.68 / 0.24 / 4.00
    {"Events/data[0]/emoji", kHeldOnBound},  // 0.68 / 0.24 / 4.00
    {"Events/data[0]/combining", kApplying|kHeldOnBound},  // 1.21 / 0.25 / 4.00
    {"Events/data[0]/rtl", kApplying|kHeldOnBound},  // 1.21 / 0.24 / 4.00
    {"Models/[0].status/run", kApplying|kHeldOnBound},  // 1.21 / 0.24 / 4.00
    {"Models/[0].status/cjk", kHeldOnBound},  // 0.68 / 0.24 / 4.00
    {"Models/[0].status/emoji", kHeldOnBound},  // within the frame bounds
    {"Models/[0].status/combining", kApplying|kHeldOnBound},  // 1.20 / 0.24 / 4.00
    {"Models/[0].status/rtl", kApplying|kHeldOnBound},  // 1.20 / 0.24 / 4.00
    {"TrainingJobs/[0].status/run", kHeldOnBound},  // within the frame bounds
    {"TrainingJobs/[0].status/cjk", kHeldOnBound},  // within the frame bounds
    {"TrainingJobs/[0].status/emoji", kHeldOnBound},  // 0.16 / 0.24 / 4.00
    {"TrainingJobs/[0].status/combining", kHeldOnBound},  // 0.16 / 0.24 / 4.00
    {"TrainingJobs/[0].status/rtl", kHeldOnBound},  // 0.16 / 0.24 / 4.00
    {"TrainingJobs/[0].purpose/run", kHeldOnBound},  // 0.16 / 0.24 / 4.00
    {"TrainingJobs/[0].purpose/cjk", kHeldOnBound},  // 0.16 / 0.24 / 4.00
    {"TrainingJobs/[0].purpose/emoji", kHeldOnBound},  // within the frame bounds
    {"TrainingJobs/[0].purpose/combining", kHeldOnBound},  // within the frame bounds
    {"TrainingJobs/[0].purpose/rtl", kHeldOnBound},  // 0.15 / 0.24 / 4.00
    {"TrainingJob/status/run", kApplying|kHeldOnBound},  // 1.35 / 0.64 / 4.00
    {"TrainingJob/status/cjk", kApplying|kHeldOnBound},  // 0.82 / 0.64 / 4.00
    {"TrainingJob/status/emoji", kApplying|kHeldOnBound},  // 0.81 / 0.64 / 4.00
    {"TrainingJob/status/combining", kApplying|kHeldOnBound},  // 1.34 / 0.65 / 4.00
    {"TrainingJob/status/rtl", kApplying|kHeldOnBound},  // 1.34 / 0.64 / 4.00
    {"TrainingJob/purpose/run", kHeldOnBound},  // 0.09 / 0.24 / 4.00
    {"TrainingJob/purpose/cjk", kHeldOnBound},  // 0.09 / 0.24 / 4.00
    {"TrainingJob/purpose/emoji", kHeldOnBound},  // 0.09 / 0.24 / 4.00
    {"TrainingJob/purpose/combining", kHeldOnBound},  // 0.09 / 0.24 / 4.00
    {"TrainingJob/purpose/rtl", kHeldOnBound},  // 0.09 / 0.24 / 4.00
    // the training job page copies its id on every frame
    {"TrainingJob/id/cjk", kApplying|kRebuild},  // 2.10 / 4.25 / 2.05
    {"TrainingJob/id/combining", kApplying|kRebuild},  // 2.10 / 4.26 / 2.05
    {"TrainingJob/id/emoji", kApplying|kRebuild},  // 2.09 / 4.25 / 2.05
    {"TrainingJob/id/newlines", kApplying|kRebuild},  // 1.09 / 2.25 / 2.48
    {"TrainingJob/id/rtl", kApplying|kRebuild},  // 2.09 / 4.25 / 2.05
    {"TrainingJob/id/run", kApplying|kRebuild},  // 2.10 / 4.25 / 2.05
    {"TrainingJob/id/short-lines", kApplying|kRebuild},  // 1.87 / 3.80 / 2.87
    {"TrainingJob/id/tabs", kApplying|kRebuild},  // 1.38 / 2.82 / 2.63
    // the applying frame allocates about the reply once more: its long text or value is copied or
    // printed whole on the way to the page (not traced page by page)
    {"ActiveStrategies/data[0].name/cjk", kApplying},  // 0.80 / 0.22 / 2.00
    {"ActiveStrategies/data[0].name/combining", kApplying},  // 1.33 / 0.22 / 2.00
    {"ActiveStrategies/data[0].name/emoji", kApplying},  // 0.80 / 0.22 / 2.00
    {"ActiveStrategies/data[0].name/rtl", kApplying},  // 1.33 / 0.22 / 2.00
    {"ActiveStrategies/data[0].name/run", kApplying},  // 1.33 / 0.22 / 2.00
    {"ActiveStrategies/data[0].name/tabs", kApplying},  // 1.32 / 0.22 / 2.63
    {"Datasets/[0].name/combining", kApplying},  // 1.21 / 0.24 / 2.00
    {"Datasets/[0].name/rtl", kApplying},  // 1.21 / 0.24 / 2.00
    {"Datasets/[0].name/run", kApplying},  // 1.20 / 0.23 / 2.00
    {"Datasets/[0].name/tabs", kApplying},  // 1.22 / 0.24 / 2.63
    {"Events/data[0]/deep-arrays", kApplying},  // 1.21 / 0.24 / 2.19
    {"Events/data[0]/deep-copies", kApplying},  // 1.21 / 0.24 / 2.19
    {"Events/data[0]/deep-objects", kApplying},  // 1.21 / 0.24 / 3.84
    {"Events/data[0]/long-keys", kApplying|kHeld},  // 1.21 / 0.24 / 4.60
    {"Events/data[0]/many-members", kApplying|kHeld},  // 1.21 / 0.24 / 16.16
    {"Events/data[0]/small-values", kApplying},  // 1.21 / 0.24 / 2.18
    {"Events/data[0]/tabs", kApplying},  // 1.21 / 0.24 / 3.63
    {"ExecutionDetailLoaded/final_summary/many-members", kApplying},  // 0.94 / 0.76 / 2.90
    {"ExecutionDetailLoaded/final_summary/small-values", kApplying},  // 1.12 / 0.20 / 2.00
    {"ExecutionDetailLoaded/orders/combining", kApplying},  // 1.13 / 0.20 / 2.00
    {"ExecutionDetailLoaded/orders/long-keys", kApplying},  // 5.05 / 0.23 / 2.40
    {"ExecutionDetailLoaded/orders/many-members", kApplying|kHeld},  // 2.32 / 0.20 / 4.20
    {"ExecutionDetailLoaded/orders/newlines", kApplying},  // 1.12 / 0.19 / 2.00
    {"ExecutionDetailLoaded/orders/rtl", kApplying},  // 1.12 / 0.19 / 2.00
    {"ExecutionDetailLoaded/orders/run", kApplying},  // 1.12 / 0.19 / 2.00
    {"ExecutionDetailLoaded/orders/short-lines", kApplying},  // 1.13 / 0.19 / 2.00
    {"ExecutionDetailLoaded/orders/small-values", kApplying|kHeld},  // 8.54 / 0.20 / 6.26
    {"ExecutionDetailLoaded/orders/tabs", kApplying},  // 1.13 / 0.19 / 2.00
    {"KiteStatusLoaded/access_token_masked/cjk", kApplying},  // 1.07 / 0.21 / 2.00
    {"KiteStatusLoaded/access_token_masked/combining", kApplying},  // 1.08 / 0.21 / 2.00
    {"KiteStatusLoaded/access_token_masked/emoji", kApplying},  // 1.08 / 0.21 / 2.00
    {"KiteStatusLoaded/access_token_masked/rtl", kApplying},  // 1.07 / 0.21 / 2.00
    {"KiteStatusLoaded/access_token_masked/run", kApplying},  // 1.08 / 0.21 / 2.00
    {"KiteStatusLoaded/access_token_masked/short-lines", kApplying},  // 0.96 / 0.21 / 2.87
    {"KiteStatusLoaded/kite_username/cjk", kApplying},  // 1.07 / 0.21 / 2.00
    {"KiteStatusLoaded/kite_username/combining", kApplying},  // 1.08 / 0.21 / 2.00
    {"KiteStatusLoaded/kite_username/emoji", kApplying},  // 1.07 / 0.21 / 2.00
    {"KiteStatusLoaded/kite_username/rtl", kApplying},  // 1.08 / 0.21 / 2.00
    {"KiteStatusLoaded/kite_username/run", kApplying},  // 1.07 / 0.21 / 2.00
    {"KiteStatusLoaded/kite_username/short-lines", kApplying},  // 0.97 / 0.21 / 2.87
    {"Models/[0].status/deep-arrays", kApplying},  // 1.20 / 0.24 / 2.19
    {"Models/[0].status/deep-copies", kApplying},  // 1.21 / 0.24 / 2.19
    {"Models/[0].status/long-keys", kApplying},  // 1.21 / 0.24 / 2.21
    {"Models/[0].status/many-members", kApplying},  // 1.21 / 0.24 / 3.84
    {"Models/[0].status/small-values", kApplying},  // 1.20 / 0.24 / 2.19
    {"Models/[0].status/tabs", kApplying},  // 1.21 / 0.24 / 3.63
    {"News/data[0].title/combining", kApplying},  // 1.13 / 0.22 / 2.00
    {"News/data[0].title/rtl", kApplying},  // 1.13 / 0.21 / 2.00
    {"News/data[0].title/run", kApplying},  // 1.13 / 0.21 / 2.00
    {"News/data[0].title/tabs", kApplying},  // 1.13 / 0.21 / 2.63
    {"ShoonyaStatusLoaded/access_token_masked/cjk", kApplying},  // 1.07 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/access_token_masked/combining", kApplying},  // 1.08 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/access_token_masked/emoji", kApplying},  // 1.07 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/access_token_masked/rtl", kApplying},  // 1.07 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/access_token_masked/run", kApplying},  // 1.08 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/access_token_masked/short-lines", kApplying},  // 0.96 / 0.21 / 2.87
    {"ShoonyaStatusLoaded/actid/cjk", kApplying},  // 1.07 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/actid/combining", kApplying},  // 1.08 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/actid/emoji", kApplying},  // 1.08 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/actid/rtl", kApplying},  // 1.07 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/actid/run", kApplying},  // 1.07 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/actid/short-lines", kApplying},  // 0.97 / 0.21 / 2.87
    {"ShoonyaStatusLoaded/uid/cjk", kApplying},  // 1.08 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/uid/combining", kApplying},  // 1.07 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/uid/emoji", kApplying},  // 1.07 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/uid/rtl", kApplying},  // 1.08 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/uid/run", kApplying},  // 1.07 / 0.21 / 2.00
    {"ShoonyaStatusLoaded/uid/short-lines", kApplying},  // 0.96 / 0.21 / 2.87
    {"StrategiesOverview/[0].name/combining", kApplying},  // 1.22 / 0.26 / 2.00
    {"StrategiesOverview/[0].name/rtl", kApplying},  // 1.22 / 0.25 / 2.00
    {"StrategiesOverview/[0].name/run", kApplying},  // 1.21 / 0.25 / 2.00
    {"StrategiesOverview/[0].name/tabs", kApplying},  // 1.21 / 0.25 / 2.63
    {"StrategiesOverview/[0].status/combining", kApplying},  // 1.21 / 0.25 / 2.00
    {"StrategiesOverview/[0].status/rtl", kApplying},  // 1.22 / 0.25 / 2.00
    {"StrategiesOverview/[0].status/run", kApplying},  // 1.21 / 0.25 / 2.00
    {"StrategiesOverview/[0].status/tabs", kApplying},  // 1.21 / 0.25 / 2.63
    {"StrategiesOverview/[0].type/combining", kApplying},  // 1.21 / 0.25 / 2.00
    {"StrategiesOverview/[0].type/rtl", kApplying},  // 1.21 / 0.25 / 2.00
    {"StrategiesOverview/[0].type/run", kApplying},  // 1.21 / 0.25 / 2.00
    {"StrategiesOverview/[0].type/tabs", kApplying},  // 1.22 / 0.25 / 2.63
    {"StrategyConfig/status/cjk", kApplying},  // 1.15 / 0.34 / 2.00
    {"StrategyConfig/status/combining", kApplying},  // 1.13 / 0.30 / 2.00
    {"StrategyConfig/status/emoji", kApplying},  // 1.16 / 0.36 / 2.00
    {"StrategyConfig/status/newlines", kApplying|kHeld},  // 4.61 / 0.27 / 4.55
    {"StrategyConfig/status/rtl", kApplying},  // 1.13 / 0.29 / 2.00
    {"StrategyConfig/status/run", kApplying},  // 1.11 / 0.27 / 2.00
    {"StrategyConfig/status/short-lines", kApplying},  // 1.90 / 0.27 / 2.87
    {"StrategyConfig (form)/status/cjk", kApplying},  // 1.15 / 0.34 / 2.00
    {"StrategyConfig (form)/status/combining", kApplying},  // 1.13 / 0.31 / 2.00
    {"StrategyConfig (form)/status/emoji", kApplying},  // 1.16 / 0.36 / 2.00
    {"StrategyConfig (form)/status/newlines", kApplying|kHeld},  // 4.62 / 0.27 / 4.55
    {"StrategyConfig (form)/status/rtl", kApplying},  // 1.13 / 0.30 / 2.00
    {"StrategyConfig (form)/status/run", kApplying},  // 1.11 / 0.27 / 2.00
    {"StrategyConfig (form)/status/short-lines", kApplying},  // 1.89 / 0.28 / 2.87
    {"StrategyState/(body)/many-members", kApplying|kRebuild},  // 1.09 / 1.07 / 2.90
    {"StrategyState/(body)/small-values", kApplying},  // 1.13 / 0.21 / 2.00
    {"SymbolSearchResults/[0].trading_symbol/combining", kApplying},  // 1.21 / 0.24 / 2.00
    {"SymbolSearchResults/[0].trading_symbol/rtl", kApplying},  // 1.20 / 0.23 / 2.00
    {"SymbolSearchResults/[0].trading_symbol/run", kApplying},  // 1.20 / 0.23 / 2.00
    {"SymbolSearchResults/[0].trading_symbol/tabs", kApplying},  // 1.20 / 0.23 / 2.63
    {"TradingSymbols/[0]/combining", kApplying},  // 1.13 / 0.21 / 2.00
    {"TradingSymbols/[0]/rtl", kApplying},  // 1.27 / 0.24 / 2.00
    {"TradingSymbols/[0]/run", kApplying},  // 1.12 / 0.20 / 2.00
    {"TradingSymbols/[0]/tabs", kApplying},  // 1.13 / 0.20 / 2.63
    {"TrainingJob/status/deep-arrays", kApplying},  // 1.34 / 0.63 / 2.19
    {"TrainingJob/status/deep-copies", kApplying},  // 1.34 / 0.64 / 2.19
    {"TrainingJob/status/long-keys", kApplying},  // 1.34 / 0.64 / 2.21
    {"TrainingJob/status/many-members", kApplying},  // 1.34 / 0.63 / 3.84
    {"TrainingJob/status/small-values", kApplying},  // 1.34 / 0.64 / 2.18
    {"TrainingJob/status/tabs", kApplying},  // 1.34 / 0.64 / 3.63
    {"TrainingJobs/[0].purpose/long-keys", kApplying},  // 1.21 / 0.24 / 2.21
    {"TrainingJobs/[0].purpose/many-members", kApplying},  // 1.20 / 0.24 / 3.84
    {"TrainingJobs/[0].status/deep-arrays", kApplying},  // 1.21 / 0.24 / 2.19
    {"TrainingJobs/[0].status/deep-copies", kApplying},  // 1.21 / 0.24 / 2.19
    {"TrainingJobs/[0].status/long-keys", kApplying},  // 1.21 / 0.24 / 2.21
    {"TrainingJobs/[0].status/many-members", kApplying},  // 1.21 / 0.24 / 3.84
    {"TrainingJobs/[0].status/small-values", kApplying},  // 1.22 / 0.24 / 2.19
  };
  return kKnown;
}
// clang-format on

}  // namespace quarndesk::reply_shapes
