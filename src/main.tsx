import { createRoot } from "react-dom/client";
import { installIcons } from "./ui/icons";
import { followSystemTheme } from "./ui/theme";
import { createSession } from "./app/session";
import { Root } from "./app/root";
import "./ui/styles/index.css";

// The order matters: icons and the theme are in place before the first paint, and the session
// exists before anything asks for it.
installIcons();
followSystemTheme();
createSession(__PORTAL_ORIGIN__);

const mount = document.getElementById("root");
if (mount) createRoot(mount).render(<Root />);
