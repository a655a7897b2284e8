#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "desktop/bridge/page_observer.hpp"
#include "desktop/command_table.hpp"
#include "desktop/serial_worker.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/store_file.hpp"
#include "frontend/bridge_names.hpp"
#include "os/atomic_file.hpp"
#include "os/paths.hpp"

namespace vemra::desktop::services {
namespace {

namespace fs = std::filesystem;

std::string store_not_found_text(std::uint64_t rid) {
  return "store resource id " + std::to_string(rid) + " not found";
}

struct OpenStore {
  std::string name;
  fs::path path;
  Json data = Json::object();
};

// The open stores by resource id, and the loads under way by name, each with
// the calls waiting for it. Kept on the main thread only; work finished on the
// writer reaches it through the main loop while the service still exists.
struct StoreTable {
  std::map<std::uint64_t, std::shared_ptr<OpenStore>> open;
  std::map<std::string, std::vector<std::shared_ptr<CommandCall>>> loading;
  // The stores being reloaded by resource id, each with the calls on it that
  // arrived meanwhile, to be run in order once the file has been read.
  std::map<std::uint64_t, std::vector<std::function<void()>>> reloading;
};

// Key-value store files: JSON documents in the application's per-user data
// folder. Each name is opened once and shared by every caller. Reads and
// saves run on one worker thread, in the order they were asked for, so a load
// reads what the saves queued before it wrote; each save is atomic, and an
// open removes the temporary files that interrupted saves left.
class StoreService final : public Service, public ResourceOwner {
 public:
  explicit StoreService(StoreReader read) : read_(std::move(read)) {}

  std::string name() const override { return bridge_names::STORE_SERVICE; }

  Status initialize(const AppHandle&, const context::AppContext& context) override {
    identifier_ = context.identifier;
    return {};
  }

  bool close_resource(std::uint64_t rid) override { return table_->open.erase(rid) > 0; }

  void finish_pending_work(std::chrono::steady_clock::time_point deadline) override {
    if (!writer_.wait_idle(deadline)) {
      std::fprintf(stderr, "[store] saves still pending at exit were not finished in time\n");
    }
  }

  bool handle(const std::string& command, CommandCall& call) override {
    // A call on a store whose reload is under way waits for it, as if the
    // reload had been done at once: what it reads or writes is never replaced
    // by the file's older contents.
    const Json* rid =
        call.args().is_object() && call.args().contains("rid") ? &call.args()["rid"] : nullptr;
    if (rid != nullptr && rid->is_number_unsigned()) {
      if (auto it = table_->reloading.find(rid->get<std::uint64_t>());
          it != table_->reloading.end()) {
        if (!commands_.has(command)) return false;
        it->second.push_back(
            [this, command, pending = call.detach()] { handle(command, *pending); });
        return true;
      }
    }
    return commands_.run(command, call);
  }

 private:
  std::optional<std::uint64_t> find_by_name(const std::string& name) const {
    for (const auto& [rid, store] : table_->open) {
      if (store->name == name) return rid;
    }
    return std::nullopt;
  }

  Result<fs::path> path_of(const std::string& name) const {
    auto dir = os::user_data_dir(identifier_);
    if (!dir) return dir.error();
    return store_file_path(dir.value(), name);
  }

  // Reads `path` on the writer, then runs `done` with what was read on the
  // main loop of `app`, unless the service is gone by then.
  void read_then(const AppHandle& app, const fs::path& path,
                 std::function<void(StoreTable&, Result<StoreFileRead>)> done) {
    writer_.post([read = read_, path, app = std::weak_ptr<App>(app),
                  table = std::weak_ptr<StoreTable>(table_), done = std::move(done)]() mutable {
      auto result = std::make_shared<Result<StoreFileRead>>(read(path));
      if (auto loop = app.lock()) {
        loop->post([table, done = std::move(done), result] {
          if (auto live = table.lock()) done(*live, std::move(*result));
        });
      }
    });
  }

  void load(CommandCall& call, const std::string& name) {
    if (auto rid = find_by_name(name)) {
      call.resolve(*rid);
      return;
    }
    if (auto waiting = table_->loading.find(name); waiting != table_->loading.end()) {
      waiting->second.push_back(call.detach());
      return;
    }
    auto path = path_of(name);
    if (!path) {
      call.reject(path.error().message);
      return;
    }
    AppHandle app = call.app();
    table_->loading[name].push_back(call.detach());
    // On the writer, where no save of this process runs meanwhile.
    writer_.post([path = path.value()] { (void)os::remove_stale_temporary_files(path); });
    read_then(app, path.value(),
              [name, path = path.value()](StoreTable& table, Result<StoreFileRead> read) {
                auto waiting = table.loading.extract(name);
                if (!read) {
                  for (auto& pending : waiting.mapped()) pending->reject(read.error().message);
                  return;
                }
                const std::uint64_t rid = allocate_resource_id();
                table.open.emplace(rid, std::make_shared<OpenStore>(OpenStore{
                                            name, path, std::move(read.value().document)}));
                for (auto& pending : waiting.mapped()) pending->resolve(rid);
              });
  }

  OpenStore* store_of(CommandCall& call, std::uint64_t rid) {
    auto it = table_->open.find(rid);
    if (it == table_->open.end()) {
      call.reject(store_not_found_text(rid));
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

  // The store's data replaced by its file as it is once the saves queued
  // before have landed.
  void reload(CommandCall& call, std::uint64_t rid, const OpenStore& store) {
    AppHandle app = call.app();
    table_->reloading[rid];
    read_then(app, store.path,
              [rid, pending = call.detach()](StoreTable& table, Result<StoreFileRead> read) {
                auto waiting = table.reloading.extract(rid);
                auto it = table.open.find(rid);
                if (!read) {
                  pending->reject(read.error().message);
                } else if (it == table.open.end()) {
                  pending->reject(store_not_found_text(rid));
                } else {
                  it->second->data = std::move(read.value().document);
                  pending->resolve(nullptr);
                }
                for (auto& next : waiting.mapped()) next();
              });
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

  const StoreReader read_;
  std::string identifier_;
  const std::shared_ptr<StoreTable> table_ = std::make_shared<StoreTable>();
  const CommandTable commands_{
      command(
          bridge_names::STORE_LOAD_COMMAND,
          [this](CommandCall& call, const std::string& path) { load(call, path); },
          arg<std::string>("path")),
      command(
          "get_store",
          [this](CommandCall& call, const std::string& path) {
            auto rid = find_by_name(path);
            call.resolve(rid ? Json(*rid) : Json(nullptr));
          },
          arg<std::string>("path")),
      command(
          bridge_names::STORE_SAVE_COMMAND,
          [this](CommandCall& call, std::uint64_t rid) { save(call, rid); },
          arg<std::uint64_t>("rid")),
      on_store(
          bridge_names::STORE_SET_COMMAND,
          [](CommandCall& call, OpenStore& store, const std::string& key, Json value) {
            store.data[key] = std::move(value);
            call.resolve(nullptr);
          },
          arg<std::string>("key"), arg<Json>("value")),
      on_store(
          bridge_names::STORE_GET_COMMAND,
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
          bridge_names::STORE_DELETE_COMMAND,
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
      command(
          "reload",
          [this](CommandCall& call, std::uint64_t rid) {
            if (const OpenStore* store = store_of(call, rid)) reload(call, rid, *store);
          },
          arg<std::uint64_t>("rid")),
  };
  // Last, so that it ends (finishing its reads and saves) before what they use.
  SerialWorker writer_;
};

}  // namespace

std::unique_ptr<Service> make_store_service(StoreReader read) {
  return std::make_unique<StoreService>(std::move(read));
}

std::unique_ptr<Service> make_store_service() {
  return make_store_service(read_store_file);
}

}  // namespace vemra::desktop::services
