// The feedback dialog plug-in's library. Its pages do the work; the library
// only answers what it is, so that loaders can tell it from another file.

extern "C" __attribute__((visibility("default"))) const char* OstreldaPluginName()
{
    return "ostrelda";
}
