/*
 * The script the shell adds to every page at document start, before any script
 * of the page: the command bridge (a global of the page), the drag
 * regions, the page's notification object and the URL opener's link handler.
 * The shell puts its values in place of the upper-case names of
 * substitutions.d.ts when it adds the script.
 */
(function () {
  "use strict";
  if (Reflect.get(window, __BRIDGE_GLOBAL__)) return;
  var channel = __CHANNEL__;
  if (!channel) return;
  // Taken now, before any script of the page runs and could replace them: the
  // key must never pass through the page's own code.
  var key = __KEY__;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var post = channel.postMessage.bind(channel);
  var page = Array.prototype.map
    .call(crypto.getRandomValues(new Uint32Array(4)), function (/** @type {number} */ n) { return n.toString(16); })
    .join("-");

  // A text of more UTF-16 units than the bound has more UTF-8 bytes too: it
  // is refused here, before it costs the native side anything.
  /**
   * @param {number} id
   * @param {string} cmd
   * @param {string} [argsText]
   */
  function send(id, cmd, argsText) {
    var text = stringify({ key: key, page: page, id: id, cmd: cmd }) + (argsText === undefined ? "" : "\n" + argsText);
    if (text.length > __MAX_BYTES__) throw "the message of command " + cmd + " is larger than " + __MAX_BYTES__ + " bytes";
    post(text);
  }

  send(0, __STARTED_MESSAGE__);

  /** @type {Map<number, { cmd: unknown, resolve: (value: unknown) => void, reject: (reason: unknown) => void }>} */
  var pending = new Map();
  /** @type {Map<number, { callback: (message: unknown) => void, once: boolean }>} */
  var callbacks = new Map();
  var nextCall = 1;
  var nextCallback = 1;
  var permission = "default";

  /** @param {unknown} value */
  function setPermission(value) {
    permission = value === "prompt" || value === "prompt-with-rationale" ? "default" : String(value);
  }

  /**
   * @param {unknown} cmd
   * @param {unknown} [args]
   * @returns {Promise<unknown>}
   */
  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var id = nextCall++;
      pending.set(id, { cmd: cmd, resolve: resolve, reject: reject });
      try {
        var name = String(cmd);
        var argsText = stringify(args === undefined ? {} : args);
        send(id, name, argsText === undefined ? "{}" : argsText);
      } catch (error) {
        pending.delete(id);
        reject(String(error));
      }
    });
  }

  /**
   * @param {(message: unknown) => void} callback
   * @param {boolean} [once]
   */
  function transformCallback(callback, once) {
    var id = nextCallback++;
    callbacks.set(id, { callback: callback, once: once === true });
    return id;
  }

  /** @param {number} id */
  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  Object.defineProperty(window, __NATIVE_GLOBAL__, {
    value: Object.freeze({
      answer: function (/** @type {string} */ text) {
        var message = parse(text);
        if (message.page !== page) return;
        var call = pending.get(message.id);
        if (!call) return;
        pending.delete(message.id);
        if (message.ok) {
          if (call.cmd === __REQUEST_PERMISSION_COMMAND__) setPermission(message.value);
          call.resolve(message.value);
        } else {
          call.reject(message.value);
        }
      },
      event: function (/** @type {string} */ text) {
        var message = parse(text);
        var entry = callbacks.get(message.handler);
        if (!entry) return;
        if (entry.once) callbacks.delete(message.handler);
        entry.callback(message.message);
      },
    }),
  });
  /** @type {import("../src/platform/bridge").NativeBridge} */
  var bridge = { invoke: invoke, transformCallback: transformCallback, unregisterCallback: unregisterCallback };
  Object.defineProperty(window, __BRIDGE_GLOBAL__, { value: Object.freeze(bridge) });

  // Drag regions: a left first press on the region itself moves the window,
  // a double press toggles maximise; presses on elements inside do nothing.
  document.addEventListener("mousedown", function (event) {
    var target = event.target;
    if (event.button !== 0 || !(target instanceof Element)) return;
    var value = target.getAttribute(__DRAG_ATTRIBUTE__);
    if (value === null || value === "false") return;
    if (event.detail === 1) {
      event.preventDefault();
      invoke(__START_DRAGGING_COMMAND__).catch(function () {});
    } else if (event.detail === 2) {
      invoke(__TOGGLE_MAXIMIZE_COMMAND__).catch(function () {});
    }
  });

  // The page's notification object goes through the notification service.
  /**
   * @constructor
   * @param {unknown} title
   * @param {{ body?: unknown }} [options]
   */
  function ShellNotification(title, options) {
    if (!(this instanceof ShellNotification)) throw new TypeError("Notification needs new");
    var body = options && options.body !== undefined && options.body !== null ? String(options.body) : "";
    this.title = String(title);
    this.body = body;
    if (permission === "granted") {
      invoke(__NOTIFY_COMMAND__, { options: { title: this.title, body: body } }).catch(function () {});
    }
  }
  Object.defineProperty(ShellNotification, "permission", {
    get: function () {
      return permission;
    },
  });
  /** @param {(answer: unknown) => void} [callback] */
  ShellNotification.requestPermission = function (callback) {
    return invoke(__REQUEST_PERMISSION_COMMAND__).then(function (answer) {
      if (typeof callback === "function") callback(answer);
      return answer;
    });
  };
  Object.defineProperty(window, "Notification", { value: ShellNotification, configurable: true, writable: true });
  setPermission("denied");

  // Links meant for a new window open in the default browser.
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    var link = event.target instanceof Element ? event.target.closest("a") : null;
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try {
      url = new URL(link.href, window.location.href);
    } catch {
      return;
    }
    if (["http:", "https:", "mailto:", "tel:"].indexOf(url.protocol) < 0) return;
    event.preventDefault();
    invoke(__OPEN_URL_COMMAND__, { url: url.href }).catch(function () {});
  });
})();
