/** The page as the program starts it with a signed-in session on disk, against the local back end. */
import { render } from "@testing-library/react";
import { StrictMode } from "react";
import { loadPage, restartedDouble, signIn, type Account } from "../../testing/localBackend";

/**
 * Signs the account in on one page load, then loads the page again from what
 * that load left on disk and renders the application root as the page script
 * does. Start-at-login answers without a failure.
 */
export async function startWithStoredSession(account: Account) {
  const earlier = await loadPage();
  await signIn(earlier, account);
  const page = await loadPage(restartedDouble(earlier.double));
  page.double.handle("plugin:autostart|disable", () => null).handle("plugin:autostart|enable", () => null);
  const { AppRoot } = await import("../AppRoot");
  render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
  return page;
}
