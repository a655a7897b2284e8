/** Build-time settings of the release (Vite puts them in at build time). */
export const BACKEND_ADDRESS: string = import.meta.env.VITE_BACKEND_ADDRESS;
export const BACKEND_ANON_KEY: string = import.meta.env.VITE_BACKEND_ANON_KEY;
export const WEB_OFFICE_ADDRESS: string = import.meta.env.VITE_WEB_OFFICE_ADDRESS;
