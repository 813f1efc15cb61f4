#pragma once
// Cases of the reply_shapes test that are over a bound for a cost of their page that is known
// and not mended yet. Each entry names the bounds the case exceeds; it is held to the others,
// and fails once it is within a bound it names, so the list only shrinks.
//
// The figures after each entry are what it measured under AddressSanitizer: MB allocated by the
// applying frame at 256 KB -> 1 MB / by the most costly rebuild at 256 KB -> 1 MB / MB held at
// most above the base at 1 MB. The bounds: a frame grows by at most 0.13 MB, held under 4 MB.

#include <string_view>
#include <vector>

namespace quarndesk::reply_shapes {

// The bounds a case is held to.
constexpr unsigned kApplying = 1;  // the applying frame allocates about as much at 1 MB as at 256 KB
constexpr unsigned kRebuild = 2;   // so does each rebuild
constexpr unsigned kHeld = 4;      // held under 4 times the reply

struct KnownOver {
  std::string_view name;  // ShapeCase::name()
  unsigned bounds;        // the bounds it exceeds
};

// clang-format off
inline const std::vector<KnownOver>& known_over() {
  static const std::vector<KnownOver> kKnown = {
    // the form copies a property's value into its field (and prints a JSON one whole) when applied
    {"StrategyConfig (form)/custom_config.label/cjk", kApplying},  // 0.40->1.15 / 0.34->0.34 / 2.00
    {"StrategyConfig (form)/custom_config.label/combining", kApplying},  // 0.38->1.13 / 0.31->0.31 / 2.00
    {"StrategyConfig (form)/custom_config.label/deep-arrays", kApplying},  // 1.37->5.12 / 0.27->0.27 / 3.95
    {"StrategyConfig (form)/custom_config.label/deep-copies", kApplying},  // 1.40->5.11 / 0.27->0.27 / 3.96
    {"StrategyConfig (form)/custom_config.label/deep-objects", kApplying|kHeld},  // 2.17->8.28 / 0.27->0.28 / 5.54
    {"StrategyConfig (form)/custom_config.label/emoji", kApplying},  // 0.42->1.16 / 0.36->0.36 / 2.00
    {"StrategyConfig (form)/custom_config.label/long-keys", kApplying},  // 0.89->3.23 / 0.30->0.27 / 2.58
    {"StrategyConfig (form)/custom_config.label/many-members", kApplying|kHeld},  // 2.15->8.28 / 0.28->0.27 / 5.52
    {"StrategyConfig (form)/custom_config.label/newlines", kApplying},  // 0.73->2.61 / 0.27->0.28 / 2.00
    {"StrategyConfig (form)/custom_config.label/rtl", kApplying},  // 0.38->1.13 / 0.30->0.30 / 2.00
    {"StrategyConfig (form)/custom_config.label/run", kApplying},  // 0.36->1.11 / 0.27->0.28 / 2.00
    {"StrategyConfig (form)/custom_config.label/short-lines", kApplying},  // 0.83->2.97 / 0.27->0.27 / 2.00
    {"StrategyConfig (form)/custom_config.label/small-values", kApplying},  // 1.36->5.07 / 0.27->0.27 / 3.95
    {"StrategyConfig (form)/custom_config.label/tabs", kApplying},  // 0.77->2.74 / 0.27->0.27 / 2.00
    {"StrategyConfig (form)/custom_config.mode/cjk", kApplying},  // 0.40->1.15 / 0.34->0.34 / 2.00
    {"StrategyConfig (form)/custom_config.mode/combining", kApplying},  // 0.38->1.13 / 0.31->0.31 / 2.00
    {"StrategyConfig (form)/custom_config.mode/deep-arrays", kApplying},  // 1.38->5.10 / 0.28->0.27 / 3.96
    {"StrategyConfig (form)/custom_config.mode/deep-copies", kApplying},  // 1.37->5.08 / 0.27->0.27 / 3.95
    {"StrategyConfig (form)/custom_config.mode/deep-objects", kApplying|kHeld},  // 2.17->8.26 / 0.27->0.27 / 5.54
    {"StrategyConfig (form)/custom_config.mode/emoji", kApplying},  // 0.41->1.15 / 0.36->0.36 / 2.00
    {"StrategyConfig (form)/custom_config.mode/long-keys", kApplying},  // 0.89->3.22 / 0.28->0.27 / 2.58
    {"StrategyConfig (form)/custom_config.mode/many-members", kApplying|kHeld},  // 2.14->8.28 / 0.27->0.28 / 5.52
    {"StrategyConfig (form)/custom_config.mode/newlines", kApplying},  // 0.74->2.59 / 0.27->0.27 / 2.00
    {"StrategyConfig (form)/custom_config.mode/rtl", kApplying},  // 0.38->1.12 / 0.30->0.30 / 2.00
    {"StrategyConfig (form)/custom_config.mode/run", kApplying},  // 0.36->1.11 / 0.28->0.27 / 2.00
    {"StrategyConfig (form)/custom_config.mode/short-lines", kApplying},  // 0.83->2.97 / 0.27->0.27 / 2.00
    {"StrategyConfig (form)/custom_config.mode/small-values", kApplying},  // 1.38->5.10 / 0.28->0.28 / 3.95
    {"StrategyConfig (form)/custom_config.mode/tabs", kApplying},  // 0.77->2.73 / 0.27->0.29 / 2.00
    {"StrategyConfig (form)/custom_config.window/cjk", kApplying},  // 0.40->1.14 / 0.34->0.34 / 2.00
    {"StrategyConfig (form)/custom_config.window/combining", kApplying},  // 0.38->1.13 / 0.31->0.31 / 2.00
    {"StrategyConfig (form)/custom_config.window/deep-arrays", kApplying},  // 1.38->5.12 / 0.28->0.27 / 3.96
    {"StrategyConfig (form)/custom_config.window/deep-copies", kApplying},  // 1.38->5.11 / 0.28->0.28 / 3.96
    {"StrategyConfig (form)/custom_config.window/deep-objects", kApplying|kHeld},  // 2.18->8.29 / 0.27->0.28 / 5.54
    {"StrategyConfig (form)/custom_config.window/emoji", kApplying},  // 0.41->1.16 / 0.36->0.36 / 2.00
    {"StrategyConfig (form)/custom_config.window/long-keys", kApplying},  // 0.89->3.23 / 0.27->0.27 / 2.58
    {"StrategyConfig (form)/custom_config.window/many-members", kApplying|kHeld},  // 2.15->8.25 / 0.27->0.27 / 5.52
    {"StrategyConfig (form)/custom_config.window/newlines", kApplying},  // 0.73->2.59 / 0.27->0.31 / 2.00
    {"StrategyConfig (form)/custom_config.window/rtl", kApplying},  // 0.38->1.14 / 0.30->0.30 / 2.00
    {"StrategyConfig (form)/custom_config.window/run", kApplying},  // 0.36->1.11 / 0.27->0.27 / 2.00
    {"StrategyConfig (form)/custom_config.window/short-lines", kApplying},  // 0.83->2.98 / 0.27->0.27 / 2.00
    {"StrategyConfig (form)/custom_config.window/small-values", kApplying},  // 1.37->5.09 / 0.28->0.27 / 3.95
    {"StrategyConfig (form)/custom_config.window/tabs", kApplying},  // 0.77->2.74 / 0.27->0.28 / 2.00
    // a configuration's status is copied when applied
    {"StrategyConfig (form)/status/cjk", kApplying},  // 0.40->1.14 / 0.34->0.34 / 1.00
    {"StrategyConfig (form)/status/combining", kApplying},  // 0.38->1.13 / 0.31->0.31 / 1.00
    {"StrategyConfig (form)/status/emoji", kApplying},  // 0.41->1.15 / 0.36->0.36 / 1.00
    {"StrategyConfig (form)/status/newlines", kApplying},  // 0.24->0.61 / 0.27->0.28 / 1.48
    {"StrategyConfig (form)/status/rtl", kApplying},  // 0.38->1.12 / 0.30->0.30 / 1.00
    {"StrategyConfig (form)/status/run", kApplying},  // 0.36->1.11 / 0.28->0.28 / 1.00
    {"StrategyConfig (form)/status/short-lines", kApplying},  // 0.34->1.00 / 0.27->0.27 / 1.87
    {"StrategyConfig (form)/status/tabs", kApplying},  // 0.27->0.75 / 0.27->0.28 / 1.63
    {"StrategyConfig/status/cjk", kApplying},  // 0.39->1.14 / 0.34->0.34 / 1.00
    {"StrategyConfig/status/combining", kApplying},  // 0.38->1.12 / 0.30->0.30 / 1.00
    {"StrategyConfig/status/emoji", kApplying},  // 0.40->1.15 / 0.36->0.36 / 1.00
    {"StrategyConfig/status/newlines", kApplying},  // 0.23->0.61 / 0.27->0.27 / 1.48
    {"StrategyConfig/status/rtl", kApplying},  // 0.37->1.12 / 0.29->0.29 / 1.00
    {"StrategyConfig/status/run", kApplying},  // 0.36->1.11 / 0.27->0.27 / 1.00
    {"StrategyConfig/status/short-lines", kApplying},  // 0.33->1.00 / 0.27->0.27 / 1.87
    {"StrategyConfig/status/tabs", kApplying},  // 0.27->0.75 / 0.27->0.27 / 1.63
    // a free JSON value still read into a tree of values (json::Value): 20-42x the reply
    {"BacktestFrame/config/deep-arrays", kHeld},  // 0.10->0.10 / 0.22->0.22 / 40.97
    {"BacktestFrame/config/deep-copies", kHeld},  // 0.09->0.10 / 0.22->0.22 / 19.92
    {"BacktestFrame/config/deep-objects", kHeld},  // 0.09->0.09 / 0.22->0.22 / 22.66
    {"BacktestFrame/config/many-members", kHeld},  // 0.10->0.10 / 0.22->0.22 / 22.67
    {"BacktestFrame/config/small-values", kHeld},  // 0.10->0.09 / 0.22->0.22 / 40.97
    {"ConfigVariants (init)/(body)/deep-arrays", kHeld},  // 0.08->0.10 / 0.21->0.21 / 40.97
    {"ConfigVariants (init)/(body)/deep-copies", kHeld},  // 0.13->0.13 / 0.21->0.21 / 19.92
    {"ConfigVariants (init)/(body)/deep-objects", kHeld},  // 0.08->0.08 / 0.21->0.21 / 22.66
    {"ConfigVariants (init)/(body)/many-members", kHeld},  // 0.08->0.08 / 0.21->0.21 / 22.67
    {"ConfigVariants (init)/(body)/small-values", kHeld},  // 0.08->0.08 / 0.21->0.21 / 40.97
    {"ConfigVariants/[0]/deep-arrays", kHeld},  // 0.08->0.10 / 0.21->0.21 / 40.97
    {"ConfigVariants/[0]/deep-copies", kHeld},  // 0.10->0.16 / 0.21->0.22 / 19.92
    {"ConfigVariants/[0]/deep-objects", kHeld},  // 0.08->0.08 / 0.21->0.21 / 22.67
    {"ConfigVariants/[0]/many-members", kHeld},  // 0.08->0.08 / 0.21->0.21 / 22.67
    {"ConfigVariants/[0]/small-values", kHeld},  // 0.08->0.13 / 0.21->0.21 / 40.97
    {"DatasetCreated/(body)/deep-arrays", kHeld},  // 0.09->0.09 / 0.23->0.23 / 40.97
    {"DatasetCreated/(body)/deep-copies", kHeld},  // 0.09->0.09 / 0.23->0.23 / 19.92
    {"DatasetCreated/(body)/deep-objects", kHeld},  // 0.09->0.09 / 0.23->0.23 / 22.66
    {"DatasetCreated/(body)/many-members", kHeld},  // 0.09->0.09 / 0.23->0.23 / 22.67
    {"DatasetCreated/(body)/small-values", kHeld},  // 0.09->0.09 / 0.23->0.23 / 40.97
    {"JobCreated/(body)/deep-arrays", kHeld},  // 0.09->0.09 / 0.23->0.23 / 40.97
    {"JobCreated/(body)/deep-copies", kHeld},  // 0.09->0.09 / 0.23->0.23 / 19.92
    {"JobCreated/(body)/deep-objects", kHeld},  // 0.09->0.09 / 0.23->0.23 / 22.66
    {"JobCreated/(body)/many-members", kHeld},  // 0.09->0.09 / 0.23->0.23 / 22.67
    {"JobCreated/(body)/small-values", kHeld},  // 0.09->0.09 / 0.23->0.23 / 40.97
    // many records: held as typed records or strings of their own, or made up (laid out, charted) on applying
    {"ConfigVariants/(body)[]/many-records", kHeld},  // 0.08->0.08 / 0.21->0.21 / 6.58
    {"DailySamples/data[]/many-records", kApplying},  // 0.57->1.20 / 1.72->1.74 / 1.97
    {"Events/data[]/many-records", kHeld},  // 0.19->0.25 / 0.44->0.44 / 6.03
    {"MinuteSamples/data[]/many-records", kApplying|kRebuild},  // 0.46->1.00 / 1.09->1.71 / 1.31
    {"StrategySchema/enum[]/many-records", kHeld},  // 0.07->0.07 / 0.21->0.21 / 6.29
    {"StrategySchema/properties.mode.enum[]/many-records", kHeld},  // 0.07->0.07 / 0.21->0.21 / 6.29
    {"StrategySchema/required[]/many-records", kHeld},  // 0.07->0.08 / 0.21->0.21 / 6.29
    {"TrainingJobs/(body)[]/many-records", kHeld},  // 0.18->0.20 / 0.45->0.45 / 5.71
    // the training job page copies its id on every frame
    {"TrainingJob/id/cjk", kApplying|kRebuild},  // 0.60->2.09 / 1.27->4.26 / 1.09
    {"TrainingJob/id/combining", kApplying|kRebuild},  // 0.61->2.10 / 1.28->4.28 / 1.09
    {"TrainingJob/id/emoji", kApplying|kRebuild},  // 0.60->2.09 / 1.27->4.24 / 1.09
    {"TrainingJob/id/newlines", kApplying|kRebuild},  // 0.35->1.10 / 0.76->2.25 / 1.48
    {"TrainingJob/id/rtl", kApplying|kRebuild},  // 0.60->2.10 / 1.27->4.25 / 1.09
    {"TrainingJob/id/run", kApplying|kRebuild},  // 0.61->2.10 / 1.27->4.25 / 1.09
    {"TrainingJob/id/short-lines", kApplying|kRebuild},  // 0.55->1.87 / 1.15->3.81 / 1.87
    {"TrainingJob/id/tabs", kApplying|kRebuild},  // 0.42->1.38 / 0.90->2.82 / 1.63
    // a broker's status is copied when applied
    {"KiteStatusLoaded/access_token_masked/cjk", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/access_token_masked/combining", kApplying},  // 0.33->1.10 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/access_token_masked/emoji", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/access_token_masked/newlines", kApplying},  // 0.20->0.57 / 0.21->0.21 / 1.48
    {"KiteStatusLoaded/access_token_masked/rtl", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/access_token_masked/run", kApplying},  // 0.33->1.09 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/access_token_masked/short-lines", kApplying},  // 0.30->0.96 / 0.21->0.21 / 1.87
    {"KiteStatusLoaded/access_token_masked/tabs", kApplying},  // 0.24->0.72 / 0.21->0.21 / 1.63
    {"KiteStatusLoaded/kite_username/cjk", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/kite_username/combining", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/kite_username/emoji", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/kite_username/newlines", kApplying},  // 0.20->0.57 / 0.21->0.21 / 1.48
    {"KiteStatusLoaded/kite_username/rtl", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/kite_username/run", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"KiteStatusLoaded/kite_username/short-lines", kApplying},  // 0.30->0.96 / 0.21->0.21 / 1.87
    {"KiteStatusLoaded/kite_username/tabs", kApplying},  // 0.24->0.72 / 0.21->0.21 / 1.63
    {"ShoonyaStatusLoaded/access_token_masked/cjk", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/access_token_masked/combining", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/access_token_masked/emoji", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/access_token_masked/newlines", kApplying},  // 0.20->0.57 / 0.21->0.21 / 1.48
    {"ShoonyaStatusLoaded/access_token_masked/rtl", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/access_token_masked/run", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/access_token_masked/short-lines", kApplying},  // 0.30->0.96 / 0.21->0.21 / 1.87
    {"ShoonyaStatusLoaded/access_token_masked/tabs", kApplying},  // 0.24->0.72 / 0.21->0.21 / 1.63
    {"ShoonyaStatusLoaded/actid/cjk", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/actid/combining", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/actid/emoji", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/actid/newlines", kApplying},  // 0.20->0.61 / 0.21->0.21 / 1.48
    {"ShoonyaStatusLoaded/actid/rtl", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/actid/run", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/actid/short-lines", kApplying},  // 0.30->0.97 / 0.21->0.21 / 1.87
    {"ShoonyaStatusLoaded/actid/tabs", kApplying},  // 0.24->0.72 / 0.21->0.21 / 1.63
    {"ShoonyaStatusLoaded/uid/cjk", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/uid/combining", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/uid/emoji", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/uid/newlines", kApplying},  // 0.20->0.57 / 0.21->0.21 / 1.48
    {"ShoonyaStatusLoaded/uid/rtl", kApplying},  // 0.33->1.08 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/uid/run", kApplying},  // 0.33->1.07 / 0.21->0.21 / 1.00
    {"ShoonyaStatusLoaded/uid/short-lines", kApplying},  // 0.30->0.96 / 0.21->0.21 / 1.87
    {"ShoonyaStatusLoaded/uid/tabs", kApplying},  // 0.24->0.72 / 0.21->0.21 / 1.63
    // an execution's orders are indexed line by line when applied, and held with their index
    {"ExecutionDetailLoaded/orders/deep-copies", kApplying},  // 0.13->0.33 / 0.20->0.20 / 3.01
    {"ExecutionDetailLoaded/orders/deep-objects", kHeld},  // 0.10->0.21 / 0.20->0.20 / 4.84
    {"ExecutionDetailLoaded/orders/many-members", kApplying|kHeld},  // 0.59->2.17 / 0.20->0.20 / 4.20
    {"ExecutionDetailLoaded/orders/small-values", kApplying},  // 2.18->8.47 / 0.20->0.20 / 3.00
    // an event's detail of many members or long keys is held at more than its text
    {"Events/data[0]/many-members", kHeld},  // 0.15->0.21 / 0.24->0.24 / 15.16
  };
  return kKnown;
}
// clang-format on

}  // namespace quarndesk::reply_shapes
