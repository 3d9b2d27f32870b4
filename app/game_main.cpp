// Placeholder until the program's own loop lands.
namespace bf {
int GameMainPlaceholder() { return 0; }
}
