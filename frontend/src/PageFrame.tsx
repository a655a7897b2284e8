/** The panel's frame: fills the page; the application root renders inside it. */
export function PageFrame() {
  return <div className="h-full" />;
}
