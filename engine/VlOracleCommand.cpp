#include "engine/VlOracleCommand.h"

#include <stdexcept>

namespace quillmark {

std::string TVlOracleCommand::ObjectOwner() const {
    const std::size_t dot = QualifiedName.find('.');
    return dot == std::string::npos ? std::string() : QualifiedName.substr(0, dot);
}

std::string TVlOracleCommand::ObjectName() const {
    const std::size_t dot = QualifiedName.find('.');
    return dot == std::string::npos ? QualifiedName : QualifiedName.substr(dot + 1);
}

TVlOracleCommand& TVlOracleCommands::Add() {
    if (count_ == blocks_.size() * kBlockSize) {
        // Default-initialized: the commands' own initializers, no zeroing first.
        blocks_.push_back(std::unique_ptr<TBlock>(new TBlock));
    }
    TVlOracleCommand& command = (*blocks_[count_ / kBlockSize])[count_ % kBlockSize];
    ++count_;
    command.OwnerScript = owner_;
    return command;
}

void TVlOracleCommands::ThrowIndexError(std::size_t index) const {
    throw std::out_of_range("TVlOracleCommands::Items: index " + std::to_string(index) + " of " +
                            std::to_string(count_));
}

void TVlOracleCommands::Clear() {
    blocks_.clear();
    count_ = 0;
}

}  // namespace quillmark
