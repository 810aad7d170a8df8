// The link probe of one layer: linked with the whole of that layer's library and only the
// libraries of the layers below it, so a function the layer calls but no layer below defines
// (a call up or sideways, however it was declared) fails the link. It runs nothing.
int main() { return 0; }
