/*
 * Loads the plug-in's shared object and binds each export it needs to a function pointer, so a
 * missing export fails at construction rather than at the first call.
 */
#include "PluginLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace {

template <class F>
void bind(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out) throw std::runtime_error(std::string("The plug-in does not export ") + name);
}

}  // namespace

PluginLoader::PluginLoader(const std::string& path) {
    // RTLD_NOW resolves every symbol at once, so an unmet dependency fails here rather than at a
    // later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("Cannot load the plug-in: ") + dlerror());
    try {
        bind(handle_, "DBSync", DBSync);
        bind(handle_, "ex_solicitacao_compra_usuario", ex_solicitacao_compra_usuario);
        bind(handle_, "LibExit", LibExit);
        bind(handle_, "norva_last_error", lastError);
        bind(handle_, "norva_run_scenario", runScenario);
        bind(handle_, "norva_screenshot_folder", screenshotFolder);
        bind(handle_, "norva_cria_solicitacao", criaSolicitacao);
        bind(handle_, "norva_next_scenario", nextScenario);
    } catch (...) {
        // A throwing constructor runs no destructor, so the handle is closed here before the
        // exception is rethrown.
        dlclose(handle_);
        throw;
    }
}

PluginLoader::~PluginLoader() {
    if (handle_) dlclose(handle_);
}

std::string PluginLoader::defaultPath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without /proc/self/exe, the current folder stands in for the host's folder.
    fs::path dir = ec ? fs::current_path() : exe.parent_path();
    for (const fs::path& candidate :
         {dir / "libnorva_requisicoes.so", dir / ".." / "plugin" / "libnorva_requisicoes.so"})
        if (fs::exists(candidate, ec)) return candidate.lexically_normal().string();
    // When neither candidate exists, the path beside the host is returned.
    return (dir / "libnorva_requisicoes.so").string();
}
