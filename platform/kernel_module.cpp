// Modules and their resources. A module handle is the load address of a shared object (or of
// the program), so any address inside a module finds its handle through dladdr. Resources are
// registered by the module itself at load time (see QmcLayerRegisterResource).
#include <windows.h>

#include <qmc_layer.h>

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <list>
#include <mutex>
#include <string>

namespace {
// Maps the Win32 module, symbol and resource calls onto the dynamic linker and a table filled at
// run time. Name lookups walk the loaded objects, and calls that need a dlopen handle get one back
// from the module's path through OpenLoaded. Resources enter by QmcLayerRegisterResource;
// FindResourceA then returns the address of the table entry as the HRSRC, and LoadResource,
// LockResource and SizeofResource work on that pointer without taking the mutex. A resource must
// therefore be registered before it is looked up.
constexpr DWORD kModuleNotFound = 126;  // ERROR_MOD_NOT_FOUND
constexpr DWORD kProcNotFound = 127;    // ERROR_PROC_NOT_FOUND

// Module, type and id together form the key, and the table holds at most one entry for each key.
struct ResourceEntry {
  HMODULE module;
  std::string type;  // upper case, or "#<number>" for a numeric type
  WORD id;
  // Borrowed from the registering module: the bytes are neither copied nor freed here, so they
  // must outlive each use of the resource.
  const void* data;
  DWORD size;
};

struct ResourceTable {
  std::mutex mutex;
  std::list<ResourceEntry> entries;  // a list keeps entry addresses stable: they are the HRSRCs
};

// Made on first use: a module that carries the layer inside registers its resources from its
// own static constructors, which may run before this file's.
ResourceTable& Resources() {
  static ResourceTable table;
  return table;
}

// Null for a null address or one that lies in no loaded object, such as a heap address.
HMODULE ModuleContaining(const void* address) {
  Dl_info info;
  if (!address || dladdr(address, &info) == 0 || !info.dli_fbase) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

int FirstObjectBase(dl_phdr_info* info, size_t, void* result) {
  // The first object reported is the program itself; its lowest loaded segment is its base.
  ElfW(Addr) lowest = ~static_cast<ElfW(Addr)>(0);
  // Adding the lowest segment address covers both kinds of program: a position-independent one
  // usually has lowest 0 and a nonzero dlpi_addr, while a fixed one has dlpi_addr 0 and a lowest
  // such as 0x400000.
  for (int k = 0; k < info->dlpi_phnum; ++k)
    if (info->dlpi_phdr[k].p_type == PT_LOAD && info->dlpi_phdr[k].p_vaddr < lowest)
      lowest = info->dlpi_phdr[k].p_vaddr;
  *static_cast<void**>(result) = reinterpret_cast<void*>(info->dlpi_addr + lowest);
  // Nonzero stops the walk, so the shared objects that follow can't overwrite the result.
  return 1;
}

HMODULE ProgramModule() {
  void* base = nullptr;
  dl_iterate_phdr(FirstObjectBase, &base);
  return static_cast<HMODULE>(base);
}

// MAKEINTRESOURCE(10) and the text "#10" both give "#10", and "wave" gives "WAVE", so each
// spelling of a type finds the same entry. Callers reject a null type first, as it would read as
// number 0.
std::string ResourceTypeKey(LPCSTR type) {
  if (IS_INTRESOURCE(type)) return "#" + std::to_string(LOWORD(type));
  std::string key = type;
  // The cast to unsigned char matters because toupper is undefined for negative char values.
  for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return key;
}

// Accepts MAKEINTRESOURCE(id) and the "#id" text form.
bool ResourceId(LPCSTR name, WORD& id) {
  // Must come first: an integer id isn't a readable address, so name[0] may be touched only after
  // this test.
  if (IS_INTRESOURCE(name)) {
    id = LOWORD(name);
    return true;
  }
  if (name[0] != '#') return false;
  char* end = nullptr;
  long value = strtol(name + 1, &end, 10);
  // "#101" gives 101, while "#12a" fails at the letter. Without the upper bound "#70000" would
  // wrap to 4464 in the cast.
  if (*end != 0 || value < 0 || value > 0xFFFF) return false;
  id = static_cast<WORD>(value);
  return true;
}

std::string ModulePath(HMODULE module) {
  if (!module || module == ProgramModule()) {
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
  }
  Dl_info info;
  if (dladdr(module, &info) == 0 || !info.dli_fname) return std::string();
  return info.dli_fname;
}

// dlopen handle of an already loaded module (one extra reference; the caller closes it).
void* OpenLoaded(HMODULE module) {
  if (!module || module == ProgramModule()) return dlopen(nullptr, RTLD_LAZY);
  std::string path = ModulePath(module);
  // RTLD_NOLOAD yields a handle only if the object is already in memory, so this never loads
  // anything new.
  return path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

struct NameMatch {
  const char* name;
  HMODULE found;
};

// Walk callback: 0 goes on to the next object, nonzero stops at the match.
int MatchObjectName(dl_phdr_info* info, size_t, void* data) {
  auto* match = static_cast<NameMatch*>(data);
  const char* path = info->dlpi_name;
  // The program itself is reported with an empty name, so it is skipped here; callers reach it
  // with a null name instead.
  if (!path || !*path) return 0;
  const char* slash = strrchr(path, '/');
  if (strcasecmp(slash ? slash + 1 : path, match->name) != 0) return 0;
  // Asking dladdr for the base gives the same handle value that ModuleContaining returns for this
  // object.
  Dl_info where;
  if (dladdr(reinterpret_cast<void*>(info->dlpi_addr + info->dlpi_phdr[0].p_vaddr), &where))
    match->found = static_cast<HMODULE>(where.dli_fbase);
  return match->found != nullptr;
}

// Returns the length without the terminator, or the full capacity when the path was cut short. The
// output is terminated in both cases.
template <typename Unit>
DWORD CopyPath(const std::string& path, Unit* out, DWORD capacity) {
  if (!out || capacity == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::u16string wide;
  if (sizeof(Unit) == 2) {
    // UTF-16 never needs more units than UTF-8 needs bytes, so this size plus the terminator is
    // enough.
    wide.resize(path.size() + 1);
    int units = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, reinterpret_cast<LPWSTR>(&wide[0]),
                                    static_cast<int>(wide.size()));
    // The count includes the terminator: "/a" gives 3 and is cut to 2. A failed conversion leaves
    // an empty string.
    wide.resize(units > 0 ? units - 1 : 0);
  }
  size_t length = sizeof(Unit) == 2 ? wide.size() : path.size();
  // One place is kept for the terminator: with capacity 10, a length of 9 is copied whole, while a
  // length of 10 copies 9 and counts as truncated.
  DWORD copied = static_cast<DWORD>(length < capacity ? length : capacity - 1);
  for (DWORD k = 0; k < copied; ++k)
    out[k] = sizeof(Unit) == 2 ? static_cast<Unit>(wide[k]) : static_cast<Unit>(path[k]);
  out[copied] = 0;
  if (length >= capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return capacity;
  }
  return copied;
}
}  // namespace

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return ProgramModule();
  NameMatch match{moduleName, nullptr};
  dl_iterate_phdr(MatchObjectName, &match);
  if (!match.found) SetLastError(kModuleNotFound);
  return match.found;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return ProgramModule();
  // One UTF-16 unit becomes at most three UTF-8 bytes, hence the factor.
  char name[MAX_PATH * 3];
  if (WideCharToMultiByte(CP_UTF8, 0, moduleName, -1, name, sizeof name, nullptr, nullptr) == 0)
    return nullptr;
  return GetModuleHandleA(name);
}

BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleNameOrAddress, HMODULE* module) {
  if (!module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reference counts are not tracked: modules stay loaded as long as their users need them.
  *module = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? ModuleContaining(moduleNameOrAddress)
                                                             : GetModuleHandleA(moduleNameOrAddress);
  if (!*module) SetLastError(kModuleNotFound);
  return *module != nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD capacity) {
  return CopyPath(ModulePath(module), fileName, capacity);
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD capacity) {
  return CopyPath(ModulePath(module), fileName, capacity);
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // RTLD_NOW makes an unresolved function fail here instead of at its first call, and RTLD_LOCAL
  // keeps the symbols from serving libraries loaded later.
  void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(kModuleNotFound);
    return nullptr;
  }
  // The handle's reference stays until FreeLibrary; the module handle is its load address.
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  Dl_info info;
  // l_ld points at the object's dynamic section, an address inside the module, from which dladdr
  // gives the load address.
  if (dladdr(reinterpret_cast<void*>(map->l_ld), &info) == 0) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  // Lookup by ordinal is refused, since dlsym needs a name.
  if (!procName || IS_INTRESOURCE(procName)) {
    SetLastError(kProcNotFound);
    return nullptr;
  }
  void* handle = OpenLoaded(module);
  void* symbol = handle ? dlsym(handle, procName) : nullptr;
  // Gives back only the reference OpenLoaded took; the symbol stays usable for as long as the
  // module itself is loaded.
  if (handle) dlclose(handle);
  if (!symbol) SetLastError(kProcNotFound);
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  // The program is never unloaded: its own handle reports success without closing anything, and
  // null reports failure.
  if (!module || module == ProgramModule()) return module != nullptr;
  void* handle = OpenLoaded(module);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  dlclose(handle);  // the reference OpenLoaded took
  dlclose(handle);  // the reference LoadLibraryA took
  return TRUE;
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  WORD id = 0;
  if (!name || !type || !ResourceId(name, id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Entries are stored under a real load address, so null must become the program's handle before
  // the comparison.
  if (!module) module = ProgramModule();
  std::string typeKey = ResourceTypeKey(type);
  ResourceTable& table = Resources();
  std::lock_guard<std::mutex> hold(table.mutex);
  for (ResourceEntry& entry : table.entries)
    if (entry.module == module && entry.id == id && entry.type == typeKey)
      return reinterpret_cast<HRSRC>(&entry);
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// The HRSRC is passed through as the HGLOBAL; LockResource relies on this when it casts back to an
// entry.
HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
  return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID WINAPI LockResource(HGLOBAL resourceData) {
  if (!resourceData) return nullptr;
  return const_cast<void*>(reinterpret_cast<ResourceEntry*>(resourceData)->data);
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<ResourceEntry*>(resource)->size : 0;
}

// Nothing was allocated, so nothing is released; for this call Win32 defines zero as success.
BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

BOOL QmcLayerRegisterResource(const void* addressInModule, LPCSTR type, WORD id, const void* data,
                              DWORD size) {
  HMODULE module = ModuleContaining(addressInModule);
  if (!module || !type || !data) return FALSE;
  std::string typeKey = ResourceTypeKey(type);
  ResourceTable& table = Resources();
  std::lock_guard<std::mutex> hold(table.mutex);
  for (ResourceEntry& entry : table.entries)
    if (entry.module == module && entry.id == id && entry.type == typeKey) {
      // Registering a key again updates the entry in place, so an HRSRC handed out earlier stays
      // valid and leads to the new data.
      entry.data = data;
      entry.size = size;
      return TRUE;
    }
  table.entries.push_back(ResourceEntry{module, typeKey, id, data, size});
  return TRUE;
}

}  // extern "C"
