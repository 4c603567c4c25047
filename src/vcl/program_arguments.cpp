#include "vcl/program_arguments.h"

namespace tideload {

ProgramArguments::ProgramArguments(int argc, const char* const* argv)
    : texts_(CommandLineArguments(argc, argv)) {
    pointers_.reserve(texts_.size() + 1);
    for (std::string& text : texts_) {
        pointers_.push_back(text.data());
    }
    pointers_.push_back(nullptr);
}

}  // namespace tideload
