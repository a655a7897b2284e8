// What the shell puts in place of these names when it adds pageScript.js to a
// page (src/desktop/bridge/page_scripts.cpp).

/** The backend's object whose postMessage(text) hands one text to the native side; nothing in a page it does not connect. */
declare const __CHANNEL__: { postMessage(text: string): void } | null | undefined;
/** The window's secret: the native side takes only messages that carry it. */
declare const __KEY__: string;
/** The largest message the native side takes, in bytes. */
declare const __MAX_BYTES__: number;
/** The attribute that makes an element a drag region of its window. */
declare const __DRAG_ATTRIBUTE__: string;
/** The command with which a page load announces itself. */
declare const __STARTED_MESSAGE__: string;
/** The page's global names for the command bridge and for the native side's calls. */
declare const __BRIDGE_GLOBAL__: string;
declare const __NATIVE_GLOBAL__: string;
/** The service commands the script sends, each as "plugin:SERVICE|COMMAND". */
declare const __START_DRAGGING_COMMAND__: string;
declare const __TOGGLE_MAXIMIZE_COMMAND__: string;
declare const __NOTIFY_COMMAND__: string;
declare const __REQUEST_PERMISSION_COMMAND__: string;
declare const __OPEN_URL_COMMAND__: string;
