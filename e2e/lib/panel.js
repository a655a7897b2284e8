import { By, until } from "selenium-webdriver";
import { DEMO_EMAIL } from "./backend.js";
import { eventually } from "./wait.js";

/** An XPath string literal for any text (texts of the panel hold both kinds of quotes). */
function literal(text) {
  if (!text.includes('"')) return `"${text}"`;
  if (!text.includes("'")) return `'${text}'`;
  return `concat(${text
    .split('"')
    .map((part) => `"${part}"`)
    .join(`, '"', `)})`;
}

/** What the user sees in the panel's page and does in it, through the WebDriver session. */
export class Panel {
  constructor(driver) {
    this.driver = driver;
  }

  /** The page's visible text. */
  text() {
    return this.driver.executeScript("return document.body.innerText;");
  }

  /** Whether the page shows this text (in any letter case: the style sheet sets some titles in capitals). */
  async shows(text) {
    return (await this.text()).toLowerCase().includes(text.toLowerCase());
  }

  /** Waits until the page shows this text somewhere. */
  async expectText(text, seconds = 15) {
    await eventually(`the panel shows "${text}"`, () => this.shows(text), seconds).catch(async (error) => {
      throw new Error(`${error.message}\n--- the panel shows:\n${await this.text().catch(() => "?")}`);
    });
  }

  async expectNoText(text, seconds = 15) {
    await eventually(`the panel stops showing "${text}"`, async () => !(await this.shows(text)), seconds);
  }

  /** The button whose own text is exactly this label. */
  button(label, seconds = 15) {
    return this.driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)=${literal(label)}]`)), seconds * 1000, `no button "${label}"`);
  }

  async press(label) {
    await (await this.button(label)).click();
  }

  /** The header's second line: the signed-in user's e-mail. */
  headerEmail() {
    return this.driver.executeScript('return document.querySelector("header")?.innerText ?? "";');
  }

  /** The titles of the "Últimas notificações" list, top first. */
  async notificationTitles() {
    return this.driver.executeScript(`
      const card = [...document.querySelectorAll("section")].find((s) => s.textContent.includes("Últimas notificações"));
      return card ? [...card.querySelectorAll("li")].map((row) => row.firstElementChild.textContent) : null;`);
  }

  async signIn(email, password) {
    const emailField = await this.driver.wait(until.elementLocated(By.css('input[type="email"]')), 15000);
    await emailField.clear();
    await emailField.sendKeys(email);
    const passwordField = await this.driver.findElement(By.css('input[type="password"]'));
    await passwordField.clear();
    await passwordField.sendKeys(password);
    await this.press("Entrar");
  }

  /** Waits for the main panel of the demo user. */
  async expectMainPanel(seconds = 20) {
    await eventually("the main panel shows the signed-in user", async () => (await this.headerEmail()).includes(DEMO_EMAIL), seconds);
  }

  /** Presses a button twice within one render, as a quick double press does. */
  async doublePress(label) {
    await this.driver.executeScript("arguments[0].click(); arguments[0].click();", await this.button(label));
  }

  /** Picks a project in the timer card's picker by its label (client " — " name). */
  async pickProject(label) {
    await this.press("Selecionar projeto…");
    await this.press(label);
  }
}
