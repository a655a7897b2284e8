#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "desktop/command_table.hpp"
#include "desktop/page_observer.hpp"
#include "desktop/serial_worker.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/store_file.hpp"
#include "os/atomic_file.hpp"
#include "os/paths.hpp"

namespace vemra::desktop::services {
namespace {

namespace fs = std::filesystem;

struct OpenStore {
  std::string name;
  fs::path path;
  Json data = Json::object();
};

// Key-value store files: JSON documents in the application's per-user data
// folder. Each name is opened once and shared by every caller; saves run on
// one worker thread, in order, each one atomic.
class StoreService final : public Service, public ResourceOwner {
 public:
  std::string name() const override { return "store"; }

  Status initialize(const AppHandle&, const context::AppContext& context) override {
    identifier_ = context.identifier;
    return {};
  }

  bool close_resource(std::uint64_t rid) override { return stores_.erase(rid) > 0; }

  void finish_pending_work(std::chrono::steady_clock::time_point deadline) override {
    if (!writer_.wait_idle(deadline)) {
      std::fprintf(stderr, "[store] saves still pending at exit were not finished in time\n");
    }
  }

  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

 private:
  std::optional<std::uint64_t> find_by_name(const std::string& name) const {
    for (const auto& [rid, store] : stores_) {
      if (store->name == name) return rid;
    }
    return std::nullopt;
  }

  Result<fs::path> path_of(const std::string& name) const {
    auto dir = os::user_data_dir(identifier_);
    if (!dir) return dir.error();
    return store_file_path(dir.value(), name);
  }

  void load(CommandCall& call, const std::string& name) {
    if (auto rid = find_by_name(name)) {
      call.resolve(*rid);
      return;
    }
    auto path = path_of(name);
    if (!path) {
      call.reject(path.error().message);
      return;
    }
    auto read = read_store_file(path.value());
    if (!read) {
      call.reject(read.error().message);
      return;
    }
    auto store = std::make_shared<OpenStore>(OpenStore{name, path.value(), read.value().document});
    std::uint64_t rid = allocate_resource_id();
    stores_.emplace(rid, std::move(store));
    call.resolve(rid);
  }

  OpenStore* store_of(CommandCall& call, std::uint64_t rid) {
    auto it = stores_.find(rid);
    if (it == stores_.end()) {
      call.reject("store resource id " + std::to_string(rid) + " not found");
      return nullptr;
    }
    return it->second.get();
  }

  void save(CommandCall& call, std::uint64_t rid) {
    OpenStore* store = store_of(call, rid);
    if (store == nullptr) return;
    fs::path path = store->path;
    std::string text = store_file_text(store->data);
    auto pending = call.detach();
    writer_.post([pending, path, text = std::move(text)] {
      Status status = os::create_folder_durably(path.parent_path());
      if (status) status = os::replace_file_atomically(path, text);
      pending->answer_status(status);
    });
  }

  void reload(CommandCall& call, OpenStore& store) {
    auto read = read_store_file(store.path);
    if (!read) {
      call.reject(read.error().message);
      return;
    }
    store.data = std::move(read.value().document);
    call.resolve(nullptr);
  }

  // The entries of an open store as the page reads them: a list of whatever
  // `item` makes of each key and value.
  template <class Item>
  static Json listed(const Json& data, Item item) {
    Json list = Json::array();
    for (const auto& [key, value] : data.items()) list.push_back(item(key, value));
    return list;
  }

  // A command on one open store, named by its resource id ("rid").
  template <class Handler, class... Args>
  CommandTable::Entry on_store(std::string name, Handler handler, Args... args) {
    return command(
        std::move(name),
        [this, handler](CommandCall& call, std::uint64_t rid, auto... values) {
          if (OpenStore* store = store_of(call, rid)) handler(call, *store, std::move(values)...);
        },
        arg<std::uint64_t>("rid"), args...);
  }

  std::string identifier_;
  std::map<std::uint64_t, std::shared_ptr<OpenStore>> stores_;
  SerialWorker writer_;
  const CommandTable commands_{
      command(
          "load", [this](CommandCall& call, const std::string& path) { load(call, path); },
          arg<std::string>("path")),
      command(
          "get_store",
          [this](CommandCall& call, const std::string& path) {
            auto rid = find_by_name(path);
            call.resolve(rid ? Json(*rid) : Json(nullptr));
          },
          arg<std::string>("path")),
      command(
          "save", [this](CommandCall& call, std::uint64_t rid) { save(call, rid); },
          arg<std::uint64_t>("rid")),
      on_store(
          "set",
          [](CommandCall& call, OpenStore& store, const std::string& key, Json value) {
            store.data[key] = std::move(value);
            call.resolve(nullptr);
          },
          arg<std::string>("key"), arg<Json>("value")),
      on_store(
          "get",
          [](CommandCall& call, OpenStore& store, const std::string& key) {
            auto it = store.data.find(key);
            call.resolve(it == store.data.end() ? Json::array({nullptr, false})
                                                : Json::array({*it, true}));
          },
          arg<std::string>("key")),
      on_store(
          "has",
          [](CommandCall& call, OpenStore& store, const std::string& key) {
            call.resolve(store.data.contains(key));
          },
          arg<std::string>("key")),
      on_store(
          "delete",
          [](CommandCall& call, OpenStore& store, const std::string& key) {
            call.resolve(store.data.erase(key) > 0);
          },
          arg<std::string>("key")),
      on_store("clear",
               [](CommandCall& call, OpenStore& store) {
                 store.data = Json::object();
                 call.resolve(nullptr);
               }),
      on_store("reset",
               [](CommandCall& call, OpenStore& store) {
                 store.data = Json::object();
                 call.resolve(nullptr);
               }),
      on_store("keys",
               [](CommandCall& call, OpenStore& store) {
                 call.resolve(listed(
                     store.data, [](const std::string& key, const Json&) { return Json(key); }));
               }),
      on_store("values",
               [](CommandCall& call, OpenStore& store) {
                 call.resolve(listed(store.data,
                                     [](const std::string&, const Json& value) { return value; }));
               }),
      on_store("entries",
               [](CommandCall& call, OpenStore& store) {
                 call.resolve(listed(store.data, [](const std::string& key, const Json& value) {
                   return Json::array({key, value});
                 }));
               }),
      on_store("length",
               [](CommandCall& call, OpenStore& store) { call.resolve(store.data.size()); }),
      on_store("reload", [this](CommandCall& call, OpenStore& store) { reload(call, store); }),
  };
};

}  // namespace

std::unique_ptr<Service> make_store_service() {
  return std::make_unique<StoreService>();
}

}  // namespace vemra::desktop::services
