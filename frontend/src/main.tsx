import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { PageFrame } from "./PageFrame";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <PageFrame />
  </StrictMode>,
);
