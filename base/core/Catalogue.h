#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The fixed table of the fourteen chip models the program supports.
namespace Catalogue {

enum class ConverterKind { SAR, SigmaDelta };
enum class EvaluationWindow { SAR_MOTH, SD_MOTH };

struct ModelEntry {
    std::string name; ///< "RKT70" + code; the only key models are compared by
    std::string code; ///< characters 6 and 7 of the chip's identification reply
    ConverterKind kind;
    std::string firmwareFile; ///< relative to the program folder, with '\' separators
    EvaluationWindow window;
    bool fFamily; ///< takes the second sigma-delta firmware
};

/// All entries, in the order the model list shows them.
const std::vector<ModelEntry>& entries();
/// The fourteen names in table order.
std::vector<std::string> modelList();

/// Exact, case-sensitive comparison of the whole text with the names.
const ModelEntry* lookup(std::string_view name);

/// "RKT70" followed by characters 6 and 7 (counting from 1) of the reply. A
/// reply shorter than 7 characters gives what characters it has.
std::string nameFromReply(std::string_view reply);

/// "SAR" or "SigmaDelta".
std::string kindText(ConverterKind kind);

/// The program folder (without a trailing separator) followed by the entry's
/// firmware file text, unchanged.
std::string firmwarePath(std::string_view programFolder, const ModelEntry& entry);

/// The path as the platform opens it: on Windows unchanged, elsewhere with
/// every '\' turned into '/'.
std::string openablePath(std::string_view path);

} // namespace Catalogue
