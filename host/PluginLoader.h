#pragma once

#include <cstdint>
#include <string>

// The plug-in as the host sees it: a shared object and its exports, unloaded on destruction.
class PluginLoader {
  public:
    explicit PluginLoader(const std::string& path);  // raises with dlerror's text
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    void (*DBSync)(std::intptr_t, const void*, std::intptr_t) = nullptr;
    void (*ex_solicitacao_compra_usuario)(std::intptr_t, std::intptr_t) = nullptr;
    void (*LibExit)() = nullptr;
    const char* (*lastError)() = nullptr;
    int (*runScenario)(const char*) = nullptr;
    void (*screenshotFolder)(const char*) = nullptr;
    int (*criaSolicitacao)(double, double, double, double) = nullptr;
    void (*nextScenario)(const char*) = nullptr;

    // The default place of the plug-in: beside the host, or in the build tree's plugin folder.
    static std::string defaultPath();

  private:
    void* handle_ = nullptr;
};
