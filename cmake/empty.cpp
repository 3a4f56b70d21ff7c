// Keeps every folder library non-empty while a folder is still being filled.
namespace { [[maybe_unused]] int obEmptyTranslationUnit = 0; }
