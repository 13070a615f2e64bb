#include "engine/VlOracleCommand.h"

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
    items_.push_back(std::make_unique<TVlOracleCommand>());
    items_.back()->OwnerScript = owner_;
    return *items_.back();
}

}  // namespace quillmark
