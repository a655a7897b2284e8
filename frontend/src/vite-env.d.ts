/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_BACKEND_ADDRESS: string;
  readonly VITE_BACKEND_ANON_KEY: string;
  readonly VITE_WEB_OFFICE_ADDRESS: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
