import { LoginScreen } from "../features/session";

/** The sign-in screen as a view of its own, loaded when it is first shown. */
export default LoginScreen;
