/*
 * Answers questions about chip models from one constant table. A chip's reply becomes a name
 * through nameFromReply, lookup finds its entry, and firmwarePath and openablePath turn that entry
 * into a path the platform can open. The table is built on the first call of entries and never
 * changes.
 */
#include "base/core/Catalogue.h"


namespace Catalogue {

namespace {
const char* const kSarImage = "\\ASM\\SAR_MOTH.hex";
const char* const kSdImage = "\\ASM\\SD_MOTH.hex";
const char* const kFxxImage = "\\ASM\\FXX_SDmoth.hex";

ModelEntry sar(const char* code) {
    return {std::string("RKT70") + code, code, ConverterKind::SAR, kSarImage,
            EvaluationWindow::SAR_MOTH,  false};
}
ModelEntry sd(const char* code, bool fFamily) {
    return {std::string("RKT70") + code, code,
            ConverterKind::SigmaDelta,   fFamily ? kFxxImage : kSdImage,
            EvaluationWindow::SD_MOTH,   fFamily};
}
} // namespace

const std::vector<ModelEntry>& entries() {
    static const std::vector<ModelEntry> table = {
        sar("A1"), sar("A2"),       sd("D1", false), sd("D2", false), sar("B1"),
        sar("B2"), sd("E1", false), sd("E2", false), sar("C1"),       sar("C2"),
        sar("C3"), sd("F1", true),  sd("F2", true),  sd("F3", true),
    };
    return table;
}

std::vector<std::string> modelList() {
    std::vector<std::string> names;
    for (const ModelEntry& e : entries())
        names.push_back(e.name);
    return names;
}

// The pointer leads into the static table, so it stays valid and must not be deleted; an unknown
// name gives null.
const ModelEntry* lookup(std::string_view name) {
    for (const ModelEntry& e : entries())
        if (e.name == name)
            return &e;
    return nullptr;
}

std::string nameFromReply(std::string_view reply) {
    std::string name = "RKT70";
    // substr throws if it starts past the end. Shorter replies give the bare "RKT70", which
    // matches no entry.
    if (reply.size() > 5)
        name += reply.substr(5, 2);
    return name;
}

std::string kindText(ConverterKind kind) {
    return kind == ConverterKind::SAR ? "SAR" : "SigmaDelta";
}

std::string firmwarePath(std::string_view programFolder, const ModelEntry& entry) {
    // The file text begins with its own separator.
    return std::string(programFolder) + entry.firmwareFile;
}

std::string openablePath(std::string_view path) {
    std::string p(path);
#ifndef _WIN32
    for (char& c : p)
        if (c == '\\')
            c = '/';
#endif
    return p;
}

} // namespace Catalogue
